// The pace of the timeline on displays of every common refresh rate, from the
// table the page's test reads too.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "backends/common/refresh_pacing.h"

namespace {

struct Case {
    double hz, uncertainty;
    bool every_refresh;
    double fps;
    int least, most;  // refreshes each frame is shown for
};

std::vector<Case> table() {
    std::ifstream file(REFRESH_PACING_CASES);
    std::vector<Case> cases;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream row(line);
        Case c{};
        int every = 0;
        row >> c.hz >> c.uncertainty >> every >> c.fps >> c.least >> c.most;
        EXPECT_FALSE(row.fail()) << line;
        c.every_refresh = every != 0;
        cases.push_back(c);
    }
    return cases;
}

}  // namespace

TEST(RefreshPacing, EveryRateOfTheTable) {
    const std::vector<Case> cases = table();
    ASSERT_GE(cases.size(), 10u) << REFRESH_PACING_CASES;
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.hz) + " Hz +- " + std::to_string(c.uncertainty) +
                                 (c.every_refresh ? ", every refresh" : "");
        RefreshPacing pacing = pacing_for_refresh(c.hz, c.uncertainty, c.every_refresh);
        EXPECT_NEAR(static_cast<double>(pacing.fps_num) / pacing.fps_den, c.fps, 1e-9) << name;
        EXPECT_EQ(pacing.refreshes_least, c.least) << name;
        EXPECT_EQ(pacing.refreshes_most, c.most) << name;
        // Shown for `least` or `most` refreshes, the frames keep up with a
        // refresh anywhere within the measure's uncertainty.
        const double fps = static_cast<double>(pacing.fps_num) / pacing.fps_den;
        EXPECT_GE((c.hz + c.uncertainty) / fps, c.least - 1e-9) << name;
        EXPECT_LE((c.hz - c.uncertainty) / fps, c.most + 1e-9) << name;
    }
}
