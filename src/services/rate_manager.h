// The rating prompt: five stars, submit and close. A high rating (4 or 5) opens the game's store
// page, stores "rated" and mails the makers; a close after a lower choice mails a skip report.
#pragma once

#include <vector>

#include "engine/describe.h"

namespace th {

class RateManager : public Behaviour {
    TH_BEHAVIOUR(RateManager)
public:
    static void describe(TypeBuilder<RateManager>& b);

    static Ref<RateManager> mee;
    // Stars last chosen in this process, 1..5; 0 until a first choice. Outlives the popup.
    static int RateCountt;

    std::vector<Ref<Image>> starImage;  // the five stars, first star first
    Ref<Button> submitBtns;
    ObjectRef RateHolder;  // the star panel inside the popup
    ObjectRef Rateobjj;    // the whole popup; the ad policy activates it

    void onCreate() override;

    // Star num (0..4) was pressed.
    void RateCount(int num);
    void OnSubmitRate();
    void CloseRate();

    static constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1.f};
    static constexpr Color kWhite{1.f, 1.f, 1.f, 1.f};

private:
    void sendFeedback(const std::string& body);
};

}  // namespace th
