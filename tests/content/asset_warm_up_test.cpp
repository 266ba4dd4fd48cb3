// The level start's data files read ahead on a thread while the main thread asks for them too
// (the ThreadSanitizer preset runs it): each file is loaded once, whoever asks first, and both
// threads get the same data.
#include "content/asset_warm_up.h"

#include <gtest/gtest.h>

#include <memory>

#include "content/level/level_layout.h"
#include "content/level/scenery_file.h"
#include "content/look/truck_shapes.h"
#include "kit/terrain.h"
#include "kit/truck_catalog.h"

namespace th::content {
namespace {

TEST(AssetWarmUpTest, TheMainThreadAsksWhileTheWarmUpReadsAndBothGetTheOneLoad) {
    std::shared_ptr<const LevelLayout> layout;
    const look::TruckShapeFile* shapes = nullptr;
    {
        const AssetWarmUp warmUp;
        // At once, as the menu does: these race the thread's own loads.
        EXPECT_FALSE(truckCatalog().trucks.empty());
        layout = levelLayout();
        shapes = &look::truckShapes();
        EXPECT_FALSE(level::sceneryVariants().empty());
    }
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->levels.size(), 25u);
    EXPECT_EQ(levelLayout(), layout);
    EXPECT_EQ(&look::truckShapes(), shapes);
    EXPECT_EQ(shapes->trucks.size(), truckCatalog().trucks.size());
    EXPECT_TRUE(shapes->errors.empty());
    EXPECT_GT(sharedTerrain()->maxHeight(), sharedTerrain()->minHeight());
}

}  // namespace
}  // namespace th::content
