#pragma once
#include <string>
#include <vector>

#include "chartkit/ChartDerive.h"
#include "chartkit/FactSheet.h"

// A set written out measure by measure in its sheet, where the facts fix it so closely that the positions
// themselves are the choices left:
//   plan measure <m> <R> <r>:<kind><lanes>...   calls on row r (from 0) of measure m of R rows; "12:B14" is a
//                                              hold head on lanes 1 and 4 at row 12, "61:E3" a hold end
// The calls come out in beat order, calls of one beat in rising lanes. False with the reason when a line
// cannot be read or two calls share a lane and a beat.
bool writtenSet(const FactSet& fs, std::vector<DerivedCall>& out, std::string& why);
