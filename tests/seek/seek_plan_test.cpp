// The plan of a seek, from small hand-made survey logs: no GL, no frames run.
// Screens are 8 x 8 pixels and textures 8 x 8 texels unless a case says not.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "seek/seek_plan.h"

namespace {

constexpr TextureName A = 1, B = 2;
constexpr int SIDE = 8;

struct LogBuilder {
    SurveyLog log{SIDE, SIDE, {}, {0}};

    LogBuilder& next_frame() {
        log.frame_starts.push_back(log.ops.size());
        return *this;
    }
    LogBuilder& clear() {
        log.ops.push_back(SurveyOp{});
        return *this;
    }
    // Screen pixels [x0, x1) x [y0, y1) into the texels from (tx, ty).
    LogBuilder& copy(TextureName texture, PixelRect pixels, int tx, int ty) {
        SurveyOp op;
        op.kind = SurveyOpKind::copy;
        op.texture = texture;
        op.pixels = pixels;
        op.texels = {tx, ty, tx + pixels.x1 - pixels.x0, ty + pixels.y1 - pixels.y0};
        log.ops.push_back(op);
        return *this;
    }
    // A mapped quad over `pixels` whose edges sample texel coordinates x and y.
    LogBuilder& quad(TextureName texture, PixelRect pixels, QuadAxis x, QuadAxis y,
                     TextureSize size = {SIDE, SIDE}) {
        SurveyOp op;
        op.kind = SurveyOpKind::quad;
        op.texture = texture;
        op.texture_size = size;
        op.pixels = pixels;
        op.mapped = true;
        op.x = x;
        op.y = y;
        log.ops.push_back(op);
        return *this;
    }
    // The whole texture over the whole screen, texel for pixel.
    LogBuilder& full_quad(TextureName texture, TextureSize size = {SIDE, SIDE}) {
        return quad(texture, {0, 0, SIDE, SIDE}, {0, SIDE, 0, SIDE}, {0, SIDE, 0, SIDE}, size);
    }
    // Any texel of [s0, s1) x [t0, t1) anywhere on the screen.
    LogBuilder& loose_quad(TextureName texture, float s0, float s1, float t0, float t1,
                           TextureSize size = {SIDE, SIDE}) {
        SurveyOp op;
        op.kind = SurveyOpKind::quad;
        op.texture = texture;
        op.texture_size = size;
        op.pixels = {0, 0, SIDE, SIDE};
        op.x = {0, 0, s0, s1};
        op.y = {0, 0, t0, t1};
        log.ops.push_back(op);
        return *this;
    }
};

std::string drawn_frames(const SurveyLog& log, int64_t target) {
    std::vector<bool> drawn = plan_frames_to_draw(log, {target}, target);
    std::string marks;
    for (bool d : drawn) marks += d ? 'D' : '.';
    return marks;
}

const PixelRect WHOLE{0, 0, SIDE, SIDE};

}  // namespace

// Each frame's screen is copied and shown again by the next: the target needs
// every link of the chain, and nothing before the chain began.
TEST(SeekPlan, FollowsACopyChainBackToItsStart) {
    LogBuilder b;
    b.clear();                                              // 0: writes nothing kept
    b.next_frame().clear().copy(A, WHOLE, 0, 0);            // 1: starts the chain
    b.next_frame().clear().full_quad(A).copy(A, WHOLE, 0, 0);  // 2
    b.next_frame().clear();                                 // 3: leaves A alone
    b.next_frame().clear().full_quad(A).copy(A, WHOLE, 0, 0);  // 4
    b.next_frame().clear().full_quad(A);                    // 5: the target
    EXPECT_EQ(drawn_frames(b.log, 5), ".DD.DD");
}

// A clear at the start of a frame ends the need for the screen before it; a
// frame that does not clear shows what the one before it drew.
TEST(SeekPlan, AClearEndsTheNeedForTheScreen) {
    struct Case {
        const char* name;
        bool target_clears;
        const char* drawn;
    };
    for (const Case& c : {Case{"cleared", true, "..D"}, Case{"drawn over", false, ".DD"}}) {
        LogBuilder b;
        b.clear();
        b.next_frame().clear();
        b.next_frame();
        if (c.target_clears) b.clear();
        EXPECT_EQ(drawn_frames(b.log, 2), c.drawn) << c.name;
    }
}

// A copy that overwrites every needed texel ends the need for the copies
// before it; one that leaves some of them does not.
TEST(SeekPlan, ACopyEndsTheNeedOnlyForTheTexelsItWrites) {
    struct Case {
        const char* name;
        PixelRect second_copy;
        const char* drawn;
    };
    for (const Case& c : {Case{"all texels", WHOLE, ".DD"},
                          Case{"left half", {0, 0, SIDE / 2, SIDE}, "DDD"}}) {
        LogBuilder b;
        b.clear().copy(A, WHOLE, 0, 0);
        b.next_frame().clear().copy(A, c.second_copy, 0, 0);
        b.next_frame().clear().full_quad(A);
        EXPECT_EQ(drawn_frames(b.log, 2), c.drawn) << c.name;
    }
}

// A quad over pixel column 2 alone, its edge at texel coordinate `u0`, so the
// pixel's centre samples u0 + 0.5. Frame 0 writes one texel column of A.
TEST(SeekPlan, ALinearFilterReadsTheTwoTexelsAroundASample) {
    struct Case {
        float u0;
        int written_column;
        bool needed;
    };
    const Case cases[] = {
        {2.5f, 3, true},   // samples 3.0: half of texel 2, half of texel 3
        {2.5f, 2, true},
        {2.5f, 1, false},
        {2.5f, 4, false},
        {2.0f, 2, true},   // samples 2.5, texel 2's centre: texel 2 alone
        {2.0f, 3, false},
        {2.0f, 1, false},
        {2.00001f, 3, false},  // a weight of 1e-5: float noise, not a read
        {2.01f, 3, true},
    };
    for (const Case& c : cases) {
        LogBuilder b;
        b.clear().copy(A, {c.written_column, 0, c.written_column + 1, SIDE}, c.written_column, 0);
        b.next_frame().clear().quad(A, {2, 0, 3, SIDE}, {2, 3, c.u0, c.u0 + 1}, {0, SIDE, 0, SIDE});
        EXPECT_EQ(drawn_frames(b.log, 1), c.needed ? "DD" : ".D")
            << "edge at " << c.u0 << ", column " << c.written_column << " written";
    }
}

// Without a size the texels a quad reads cannot be worked out: all of the
// texture counts as read. With one, a copy outside the read stays undrawn.
TEST(SeekPlan, ATextureOfUnknownSizeCountsAsReadWhole) {
    struct Case {
        const char* name;
        TextureSize size;
        const char* drawn;
    };
    for (const Case& c : {Case{"known", {SIDE, SIDE}, ".D"}, Case{"unknown", {0, 0}, "DD"}}) {
        LogBuilder b;
        b.clear().copy(A, {0, 0, 2, 2}, 6, 6);
        b.next_frame().clear().quad(A, {0, 0, 4, 4}, {0, 4, 0, 4}, {0, 4, 0, 4}, c.size);
        EXPECT_EQ(drawn_frames(b.log, 1), c.drawn) << c.name;
    }
}

// A loose quad may show any texel of its range on any pixel: a copy into that
// range is needed wherever it wrote; textures are kept apart.
TEST(SeekPlan, ALooseQuadNeedsEveryTexelOfItsRange) {
    struct Case {
        const char* name;
        TextureName copied;
        PixelRect texels;
        const char* drawn;
    };
    const Case cases[] = {
        {"inside the range", A, {5, 5, 6, 6}, "DD"},
        {"outside the range", A, {0, 0, 2, 2}, ".D"},
        {"another texture", B, {5, 5, 6, 6}, ".D"},
    };
    for (const Case& c : cases) {
        LogBuilder b;
        b.clear().copy(c.copied, {0, 0, 1, 1}, c.texels.x0, c.texels.y0);
        b.next_frame().clear().loose_quad(A, 4.5f, 7.5f, 4.5f, 7.5f);
        EXPECT_EQ(drawn_frames(b.log, 1), c.drawn) << c.name;
    }
}

// Several targets: each is drawn, with what each needs, and no more.
TEST(SeekPlan, SeveralTargetsEachGetWhatTheyNeed) {
    LogBuilder b;
    b.clear().copy(A, WHOLE, 0, 0);      // 0: read by 1
    b.next_frame().clear().full_quad(A);  // 1: a target
    b.next_frame().clear();               // 2
    b.next_frame().clear().copy(B, WHOLE, 0, 0);  // 3: read by 4
    b.next_frame().clear().full_quad(B);  // 4: a target
    std::vector<bool> drawn = plan_frames_to_draw(b.log, {1, 4}, 4);
    EXPECT_EQ(drawn, (std::vector<bool>{true, true, false, true, true}));
}

// A run that plays on from its target needs every texel it carries, not only
// those the target shows: the latest copy into each texel is drawn; a copy
// whose texels were all written again since is not.
TEST(SeekPlan, PlayingOnFromTheTargetNeedsEveryTexelItCarries) {
    struct Case {
        const char* name;
        bool plays_on;
        const char* drawn;
    };
    const Case cases[] = {
        {"the target alone", false, "...D"},
        {"playing on", true, ".DDD"},
    };
    for (const Case& c : cases) {
        LogBuilder b;
        b.clear().copy(B, {0, 0, 2, 2}, 0, 0);               // 0: written again by 2
        b.next_frame().clear().copy(A, {0, 0, 4, 4}, 0, 0);  // 1: held to the end
        b.next_frame().clear().copy(B, {0, 0, 4, 4}, 0, 0);  // 2: held to the end
        b.next_frame().clear();                              // 3: the target reads nothing
        std::vector<bool> drawn = plan_frames_to_draw(b.log, {3}, 3, c.plays_on);
        std::string marks;
        for (bool d : drawn) marks += d ? 'D' : '.';
        EXPECT_EQ(marks, c.drawn) << c.name;
    }
}

// With the whole run surveyed, a landing that plays on needs only what the
// frames after it read before writing it again: a copy written again before
// any read is not drawn. Kept points every 1, 2 or 4 frames give the same plan
// as the walk from the last frame.
TEST(SeekPlan, PlayingOnNeedsOnlyWhatTheRestOfTheRunReads) {
    LogBuilder b;
    b.clear().copy(A, WHOLE, 0, 0);                            // 0: A
    b.next_frame().clear().copy(B, WHOLE, 0, 0);               // 1: B
    b.next_frame().clear();                                    // 2
    b.next_frame().clear().copy(A, WHOLE, 0, 0);               // 3: A again
    b.next_frame().clear().full_quad(A);                       // 4: reads A
    b.next_frame().clear().copy(B, WHOLE, 0, 0).full_quad(B);  // 5: B again, then read
    struct Case {
        int64_t target;
        const char* everything;  // every texel written so far
        const char* later;       // what later frames read
    };
    const Case cases[] = {{2, "DDD", "..D"}, {3, ".D.D", "...D"}, {4, ".D.DD", "...DD"}};
    for (const Case& c : cases) {
        std::string everything, later;
        for (bool d : plan_frames_to_draw(b.log, {c.target}, c.target, true))
            everything += d ? 'D' : '.';
        EXPECT_EQ(everything, c.everything) << "landing on " << c.target;
        for (int64_t every : {1, 2, 4}) {
            LaterReads reads;
            later_reads_begin(reads, b.log, every);
            EXPECT_FALSE(later_reads_step(reads, b.log, 3));
            EXPECT_TRUE(later_reads_step(reads, b.log, 100));
            later.clear();
            for (bool d : plan_frames_to_draw(b.log, {c.target}, c.target, true, &reads))
                later += d ? 'D' : '.';
            EXPECT_EQ(later, c.later) << "landing on " << c.target << ", kept every " << every;
        }
    }
}

// A frame drawn only for what a copy takes from it is needed only where the
// copy reads; a target everywhere; a frame not drawn nowhere.
TEST(SeekPlan, ADrawnFrameIsNeededWhereLaterFramesTakeItsPixels) {
    LogBuilder b;
    b.clear().copy(A, {2, 1, 5, 3}, 0, 0);  // 0: read by 2
    b.next_frame().clear();                 // 1
    b.next_frame().clear().full_quad(A);    // 2: the target
    SeekPlan plan = plan_seek(b.log, {2}, 2);
    ASSERT_EQ(plan.needed.size(), 3u);
    const PixelRect copied{2, 1, 5, 3};
    const PixelRect expected[] = {copied, {}, WHOLE};
    for (size_t frame = 0; frame < 3; ++frame) {
        const PixelRect& got = plan.needed[frame];
        EXPECT_TRUE(got.x0 == expected[frame].x0 && got.y0 == expected[frame].y0 &&
                    got.x1 == expected[frame].x1 && got.y1 == expected[frame].y1)
            << "frame " << frame << ": " << got.x0 << "," << got.y0 << "-" << got.x1 << "," << got.y1;
    }
}
