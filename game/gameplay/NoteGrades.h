#pragma once
#include <optional>

// The two numberings of the four note grades. They run in opposite directions, so a number of one is never
// read as the other: convert with statsGradeOf.

// How a note is judged (the song engine, the in-song screen, the opponent's results): 1 is the best.
enum class JudgeGrade : int { Miss = 0, Perfect = 1, Great = 2, Good = 3, Fair = 4 };

// How the note statistics count the grades (the profile's lists, the statistics box's columns): 1 is the
// worst.
enum class StatsGrade : int { Fair = 1, Good = 2, Great = 3, Perfect = 4 };

// The statistics' grade of a judged note; a miss is not counted.
constexpr std::optional<StatsGrade> statsGradeOf(JudgeGrade g) {
  switch (g) {
    case JudgeGrade::Perfect:
      return StatsGrade::Perfect;
    case JudgeGrade::Great:
      return StatsGrade::Great;
    case JudgeGrade::Good:
      return StatsGrade::Good;
    case JudgeGrade::Fair:
      return StatsGrade::Fair;
    default:
      return std::nullopt;
  }
}
