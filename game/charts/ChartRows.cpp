#include "charts/ChartRow.h"

// The song catalogue, one row per chart class, as each constructor writes it. Requirements and cash are the
// written values: where a class clears the requirements (the last column) they read 0 afterwards and the
// cash reward 50 more.
//
//   class, id, tempo, offset (s), length (s), combo steps
//   title, artist, audio
//   fame, instrument {type, rank, level, id}, member {role, level, id}, difficulty, cost, cash, fame reward
//   hit chances: Beg, Normal, Good, Expert opponents, each at Easy, Normal, Hard, Expert
//   note totals at difficulty 1 to 4, music pack, versions {easy, normal, hard, expert}, clears requirements
namespace {
// clang-format off
constexpr ChartRow kRows[] = {
    {"Music001_new", 0, 82, 0.017f, 220, {10, 20, 30, 40},
     "Open Road", "Tin Harbour", "Songs/open_road",
     80, {2, 0, 0, 2}, {0, 0, 0}, 1, 50, 100, 5,
     {0.865f, 0.85f, 0.85f, 0.84f, 0.965f, 0.95f, 0.95f, 0.94f, 0.985f, 0.97f, 0.97f, 0.96f, 1, 0.99f, 0.99f, 0.98f},
     {401, 402, 402, 402}, 1, {118, 118, 118, 118}, true},
    {"Music001", 0, 120, 0.0539909f, 192, {10, 20, 30, 40},
     "Open Road Demo", "", "Songs/open_road_demo",
     1690, {1, 4, 0, 0}, {0, 0, 0}, 1, 10, 20, 5,
     {},
     {0, 0, 0, 0}, 0, {118, 118, 118, 118}, false},
    {"Music002", 1, 130, 2.415f, 230, {10, 20, 30, 40},
     "Neon Static", "Volt Avenue", "Songs/neon_static",
     1100, {1, 0, 0, 1}, {0, 0, 0}, 1, 100, 200, 15,
     {0.88f, 0.86f, 0.82f, 0.77f, 0.98f, 0.96f, 0.92f, 0.87f, 1, 0.996f, 0.96f, 0.906f, 1, 1, 0.98f, 0.94f},
     {393, 518, 724, 724}, 7, {118, 118, 118, 118}, true},
    {"Music003", 2, 135, 0.216f, 151, {10, 20, 30, 40},
     "Iron Bells", "Copper Lane", "Songs/iron_bells",
     40, {3, 0, 0, 2}, {0, 0, 0}, 1, 50, 100, 5,
     {0.88f, 0.88f, 0.87f, 0.84f, 0.98f, 0.98f, 0.97f, 0.94f, 0.993f, 0.992f, 0.981f, 0.96f, 1, 1, 0.99f, 0.98f},
     {373, 374, 374, 374}, 1, {118, 118, 118, 118}, true},
    {"Music004", 3, 98, 0.673f, 233, {10, 20, 30, 40},
     "Midnight Engine", "The Loud Hours", "Songs/midnight_engine",
     550, {0, 0, 0, 0}, {4, 0, 11}, 1, 75, 150, 10,
     {0.88f, 0.85f, 0.82f, 0.78f, 0.98f, 0.95f, 0.92f, 0.88f, 0.991f, 0.97f, 0.942f, 0.913f, 1, 0.99f, 0.96f, 0.94f},
     {564, 728, 728, 728}, 5, {118, 118, 118, 118}, true},
    {"Music005", 4, 94, 0.223f, 186, {10, 20, 30, 40},
     "Garage Days", "Small Town Noise", "Songs/garage_days",
     10, {0, 0, 0, 0}, {4, 0, 3}, 1, 50, 100, 5,
     {0.85f, 0.83f, 0.85f, 0.8f, 0.95f, 0.93f, 0.95f, 0.9f, 0.973f, 0.95f, 0.97f, 0.934f, 0.99f, 0.98f, 0.99f, 0.96f},
     {281, 547, 547, 547}, 0, {120, 118, 118, 118}, true},
};
// clang-format on
}  // namespace

std::span<const ChartRow> ChartTable::rows() { return kRows; }
