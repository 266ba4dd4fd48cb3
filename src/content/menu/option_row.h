// A row of option buttons for one integer store key: the button of the stored value carries a
// visible mark, kept in step with the store while the row is shown (whoever writes the key: the
// kit's settings menu, the control selection, or this row's own Choose).
#pragma once

#include <string>
#include <vector>

#include "engine/describe.h"

namespace th::content {

class OptionRow : public Behaviour {
    TH_BEHAVIOUR(OptionRow)
public:
    static void describe(TypeBuilder<OptionRow>& b) {
        b.field("key", &OptionRow::key)
            .field("absentValue", &OptionRow::absentValue)
            .field("shown", &OptionRow::shown)
            .op("Choose", &OptionRow::Choose);
    }

    std::string key;
    int absentValue = 0;              // what an absent key means
    std::vector<int> values;          // one per option, in order
    std::vector<ObjectRef> marks;     // the mark of each option, active for the chosen one
    int shown = -1;                   // read only: the value the marks show

    // Stores value under key (for a row whose key no other behaviour writes).
    void Choose(int value);

    void onEnable() override;
    void onUpdate() override;

private:
    void showMarks(int value);
};

}  // namespace th::content
