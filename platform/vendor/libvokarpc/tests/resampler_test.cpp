// Both resamplers: output counts for any rate pair, interpolated values, the voice resampler's
// exact chunks.
#include <gtest/gtest.h>

#include <vector>

#include <vokarpc/qvl_resampler.h>

namespace {

TEST(Resampler, OutputCountFollowsTheRatioOverManyCalls) {
    const int pairs[][2] = {{48000, 16000}, {16000, 8000}, {44100, 16000}, {8000, 48000}, {22050, 44100}, {7, 3}};
    for (const auto& p : pairs) {
        QVL_SRC_HANDLE r = QVL_SRCS16LE_Init(p[0], p[1], 2);
        ASSERT_NE(nullptr, r);
        std::vector<int16_t> in(2 * 1000, 1000);
        std::vector<int16_t> out(2 * 10000);
        long total = 0;
        for (int call = 0; call < 30; ++call) {
            const int made = QVL_SRCS16LE_Exec(r, out.data(), 10000, in.data(), 1000);
            ASSERT_GE(made, 0);
            for (int i = call == 0 ? 2 * 7 : 0; i < 2 * made; ++i) ASSERT_EQ(1000, out[size_t(i)]) << p[0] << "->" << p[1];
            total += made;
        }
        // 30000 frames in give 30000 * out / in frames out, less than one frame either way.
        const double expected = 30000.0 * p[1] / p[0];
        EXPECT_NEAR(expected, double(total), 1.0) << p[0] << "->" << p[1];
        QVL_SRCS16LE_DeInit(r);
    }
    EXPECT_EQ(nullptr, QVL_SRCS16LE_Init(0, 16000, 1));
}

TEST(Resampler, InterpolatesBetweenNeighbours) {
    QVL_SRC_HANDLE r = QVL_SRCS16LE_Init(1, 2, 1);
    const int16_t in[4] = {0, 100, 200, 300};
    int16_t out[8];
    ASSERT_EQ(8, QVL_SRCS16LE_Exec(r, out, 8, in, 4));
    // Output j sits at j/2 input samples after the sample before the block (0 at the start).
    const int16_t expected[8] = {0, 0, 0, 50, 100, 150, 200, 250};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(expected[i], out[i]) << i;
    // A smaller output keeps what fits and drops the rest of the block.
    EXPECT_EQ(3, QVL_SRCS16LE_Exec(r, out, 3, in, 4));
    QVL_SRCS16LE_DeInit(r);
}

TEST(VoiceResampler, ExactChunksOrAnError) {
    void* r = qvl_resampler_init(48000, 16000);
    ASSERT_NE(nullptr, r);
    std::vector<int16_t> in(48 * 96 / 2, -500);
    std::vector<int16_t> out(in.size() / 3 + 1, 1);
    for (int call = 0; call < 3; ++call) {
        ASSERT_EQ(0, qvl_resampler(r, out.data(), in.data(), uint32_t(in.size() * 2)));
        EXPECT_EQ(1, out.back());  // exactly a third of the samples written
    }
    EXPECT_EQ(-500, out[out.size() - 2]);
    EXPECT_EQ(QVL_RESAMPLER_ERR_ARGS, qvl_resampler(r, out.data(), in.data(), 3));
    qvl_resampler_destroy(r);

    r = qvl_resampler_init(44100, 16000);
    std::vector<int16_t> chunk(44 * 96 / 2);
    EXPECT_EQ(QVL_RESAMPLER_ERR_RATIO, qvl_resampler(r, out.data(), chunk.data(), uint32_t(chunk.size() * 2)));
    qvl_resampler_destroy(r);
    EXPECT_EQ(nullptr, qvl_resampler_init(16000, 0));
}

}  // namespace
