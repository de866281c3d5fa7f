// Key scripts for whole-program runs on the headless console: key names, typed text and keys
// typed ahead, in order, and contacts typed field by field.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/headless.h"

// The items of a script in order and how they reach the console.
class KeyItems {
 public:
  enum Kind { kText, kKey, kAhead, kAheadKey };
  // A value typed into a field `width` characters wide.
  struct FieldValue {
    const std::string& text;
    std::size_t width;
  };

  void add(Kind kind, const std::string& item) { items_.emplace_back(kind, item); }
  void add_all(const KeyItems& other) {
    items_.insert(items_.end(), other.items_.begin(), other.items_.end());
  }
  // Types each value into its field in cursor order (Tab after a value shorter than its
  // field; a full field moves on by itself), passing empty values over with Tab where a later
  // field has a value, then F3 and `then` when not empty.
  void add_contact(std::initializer_list<FieldValue> fields, const std::string& then) {
    std::size_t last = 0;  // the last field with a value
    std::size_t i = 0;
    for (const FieldValue& f : fields) {
      if (!f.text.empty()) last = i;
      ++i;
    }
    i = 0;
    for (const FieldValue& f : fields) {
      if (i > last) break;
      if (!f.text.empty()) add(kText, f.text);
      if (i < last && f.text.size() < f.width) add(kKey, "Tab");
      ++i;
    }
    add(kKey, "F3");
    if (!then.empty()) add(kKey, then);
  }
  void feed(HeadlessConsole& con) const {
    for (const auto& [kind, item] : items_) {
      if (kind == kKey)
        con.press(item);
      else if (kind == kAhead)
        con.type_ahead(item);
      else if (kind == kAheadKey)
        con.press_ahead(item);
      else
        con.type(item);
    }
  }

 private:
  std::vector<std::pair<Kind, std::string>> items_;
};

// A key script of one program; `Self` adds the program's contact typing (its field widths).
template <class Self>
class KeyScript {
 public:
  Self& key(const std::string& name) { return add(KeyItems::kKey, name); }    // "F3", "Alt+X"
  Self& text(const std::string& text) { return add(KeyItems::kText, text); }  // one by one
  // Typed ahead: a discard of the keyboard buffer drops it.
  Self& ahead(const std::string& text) { return add(KeyItems::kAhead, text); }
  Self& ahead_key(const std::string& name) { return add(KeyItems::kAheadKey, name); }
  Self& quit() { return key("Alt+X").text("y"); }
  Self& append(const Self& other) {
    items_.add_all(static_cast<const KeyScript&>(other).items_);
    return self();
  }
  void feed(HeadlessConsole& con) const { items_.feed(con); }
  const KeyItems& items() const { return items_; }

 protected:
  Self& contact_fields(std::initializer_list<KeyItems::FieldValue> fields,
                       const std::string& then) {
    items_.add_contact(fields, then);
    return self();
  }

 private:
  Self& self() { return static_cast<Self&>(*this); }
  Self& add(KeyItems::Kind kind, const std::string& item) {
    items_.add(kind, item);
    return self();
  }
  KeyItems items_;
};
