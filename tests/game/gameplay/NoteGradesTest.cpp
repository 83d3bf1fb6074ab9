#include <gtest/gtest.h>

#include "gameplay/NoteGrades.h"

namespace {

// The judging grades run from the best and the statistics' from the worst: each judged grade lands in the
// statistics' column of the same name, and a miss in none.
TEST(NoteGrades, AJudgedGradeCountsInTheStatisticsColumnOfTheSameName) {
  struct Case {
    JudgeGrade judged;
    int judgedNumber;
    std::optional<StatsGrade> counted;
    int countedNumber;
  } cases[] = {{JudgeGrade::Perfect, 1, StatsGrade::Perfect, 4},
               {JudgeGrade::Great, 2, StatsGrade::Great, 3},
               {JudgeGrade::Good, 3, StatsGrade::Good, 2},
               {JudgeGrade::Fair, 4, StatsGrade::Fair, 1},
               {JudgeGrade::Miss, 0, std::nullopt, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<int>(c.judged), c.judgedNumber);
    EXPECT_EQ(statsGradeOf(c.judged), c.counted);
    if (c.counted) {
      EXPECT_EQ(static_cast<int>(*c.counted), c.countedNumber);
    }
  }
}

}  // namespace
