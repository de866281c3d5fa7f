// The class of a logged contact as the score counts it: its band from the band text or the
// frequency, its mode from the band text's mode word, else the mode of the mine entry shown.
#include "fieldday/fd_record.h"
#include "fieldday/fd_score.h"
#include "review/export.h"

namespace fieldday {

ContactClass fd_contact_class(const FieldDayQso& q) {
  return fd_classify(export_stored_text_of(q.frequency), export_stored_text_of(q.band),
                     export_text_of(mine.my_mode));
}

}  // namespace fieldday
