// Text edits: the hunks between two texts replay forward and backward exactly,
// and positions and lines follow a text through them.
#include <gtest/gtest.h>

#include <string>

#include "core/guard/edits.h"

namespace corvane {
namespace {

std::string lines(int n, const std::string& stem, int changedEvery = 0, const std::string& changed = "") {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += (changedEvery && i % changedEvery == 0 ? changed : stem) + std::to_string(i) + "\n";
    return s;
}

TEST(Edits, ReplayBothWays) {
    const std::string big = lines(400, "    Name (N, 0x01)  // ");
    struct Case {
        const char* what;
        std::string older, newer;
        // The lines changed at 0, 10, … 390 give 40 separate hunks in the every-tenth case.
        size_t hunks;  // 0: any number
    } cases[] = {
        {"identical", "abc\n", "abc\n", 1},
        {"small texts make one hunk", "a\nb\nc\n", "a\nB\nc\nd\n", 1},
        {"one line rewritten in a long text", big, lines(400, "    Name (N, 0x01)  // ", 1000, "") , 1},
        {"every tenth line rewritten", big, lines(400, "    Name (N, 0x01)  // ", 10, "    Name (N, 0x02)  // "), 40},
        {"lines added and removed", big,
         big.substr(0, 3000) + "    Added\n    Added\n" + big.substr(3100, 5000) + big.substr(9000), 0},
        {"CR LF line ends", "x\r\n" + big, "y\r\n" + big + "z\r\n", 0},
        {"to nothing", big, "", 1},
    };
    for (const auto& c : cases) {
        const Edit e = editBetween(c.older, c.newer);
        if (c.hunks) {
            EXPECT_EQ(e.size(), c.hunks) << c.what;
        }
        // The edit is applied forward and then backward to the same string, so any hunk that loses
        // or misplaces text shows up as a mismatch on one of the two checks.
        std::string t = c.older;
        applyEdit(t, e, true);
        EXPECT_TRUE(t == c.newer) << c.what;
        applyEdit(t, e, false);
        EXPECT_TRUE(t == c.older) << c.what;
    }
}

TEST(Edits, PositionsFollowBackToTheOlderText) {
    const std::string older = "0123456789", newer = "01XYZ3456789";  // "2" became "XYZ"
    const Edit e{{2, 2, "2", "XYZ"}};
    std::string t = older;
    applyEdit(t, e, true);
    ASSERT_EQ(t, newer);
    struct Case {
        size_t newer;
        bool end;
        size_t older;
    } cases[] = {{1, false, 1}, {3, false, 2}, {3, true, 3}, {5, false, 3}, {11, false, 9}};
    for (const auto& c : cases) EXPECT_EQ(toOlder(e, c.newer, c.end), c.older) << c.newer;
}

TEST(Edits, LineSpansCountEveryKindOfLineEnd) {
    const std::string text = "one\r\ntwo\nthree\rfour";
    auto spans = lineSpans(text, {4, 2, 9, 1});
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_EQ(text.substr(spans[1].first, spans[1].second - spans[1].first), "one");
    EXPECT_EQ(text.substr(spans[2].first, spans[2].second - spans[2].first), "two");
    EXPECT_EQ(text.substr(spans[4].first, spans[4].second - spans[4].first), "four");
}

}  // namespace
}  // namespace corvane
