// Marks on the chosen option of a settings row.
#include "content/menu/option_row.h"

#include "engine/prefs_store.h"

namespace th::content {

void OptionRow::Choose(int value) {
    prefs().setInt(key, value);
    showMarks(value);
}

void OptionRow::onEnable() {
    shown = -1;  // the key may have changed while the row was hidden
    onUpdate();
}

void OptionRow::onUpdate() {
    const int value = prefs().has(key) ? prefs().getInt(key) : absentValue;
    if (value != shown) showMarks(value);
}

void OptionRow::showMarks(int value) {
    shown = value;
    for (std::size_t i = 0; i < marks.size() && i < values.size(); ++i)
        if (SceneObject* mark = marks[i].get()) mark->setActive(values[i] == value);
}

}  // namespace th::content
