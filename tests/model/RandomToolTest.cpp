// Its own executable: the tools' generator starts once per program run, so this test must be
// the first to draw from it.
#include "CatalogueFixture.h"
#include "model/SfzInstrument.h"

namespace {

using RandomTool = FreshCatalogue;

TEST_F(RandomTool, DrawsTheSameSequenceInEveryRun) {
    SfzInstrument doc;
    SfzRegion* regions[3];
    for (SfzRegion*& region : regions) {
        region = doc.AddRegion();
        region->SetOpcode("amp_random", "");
    }
    doc.ApplyTool(FindParamDef("amp_random"), 4, "10", false);
    // 10 x 16838/32767, 10 x 5758/32767, 10 x 10113/32767
    EXPECT_EQ(regions[0]->GetOpcodeText("amp_random"), "5.139");
    EXPECT_EQ(regions[1]->GetOpcodeText("amp_random"), "1.757");
    EXPECT_EQ(regions[2]->GetOpcodeText("amp_random"), "3.086");
}

} // namespace
