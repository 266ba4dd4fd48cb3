// The rating popup as the menu and level scenes carry it.
//
// Object tree under the parent (paths are stable):
//   Rating                  RateManager (registers itself; the popup starts hidden)
//     Popup                 Rateobjj: inactive until the ad policy opens it
//       Title
//       Stars               RateHolder: Star0 .. Star4 (Button + Image -> RateCount(i)), Submit
//       Close               -> CloseRate
#pragma once

namespace th {
class SceneObject;
}

namespace th::content {

SceneObject& buildRatePrompt(SceneObject& parent);

}  // namespace th::content
