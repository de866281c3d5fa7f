// The " Bonus " item of the Options menu.
#pragma once

namespace fieldday {

// The dialogue of the power category and the count of each bonus; F2 saves bonus.fd.
void fd_bonus_setting(int title, int item);

}  // namespace fieldday
