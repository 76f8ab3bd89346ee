// What the day popup says and where it stands, without the window.
#pragma once

#include "model/day_event.h"
#include "platform/date_time.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace veltra {

// Removes blanks and control characters (everything up to U+0020) at both ends.
std::string TrimText(std::string_view text);

// "3/5", then the holiday, the rokuyo and the solar term, each after a blank;
// an empty holiday or solar term is left out with its blank.
std::string PopupTitle(int month, int day, const std::string &holiday, const std::string &rokuyo,
                       const std::string &sekki);

// The forecast, a separator and the yearly and dated texts; parts that are
// empty are left out, and the separator stands only between a forecast and
// schedule text.
std::string PopupDescription(const std::string &weather, const std::string &yearly, const std::string &dated);

// Other programs' events of `day`, one after another: the time ("10:00-11:30",
// "10:00-" when it ends on a later day, nothing for an all-day event), the
// title and the place in brackets, then the first lines of the description.
std::string PopupEventsText(const std::vector<TEventOccurrence> &events, TDateTime day);

// Addresses written as "[http...]" in a text, lower-cased, left to right and
// line by line. A "[http" without a later "]" on its line ends that line.
std::vector<std::string> BracketedAddresses(std::string_view text);

struct TPopupRect {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    int Right() const { return Left + Width; }
    int Bottom() const { return Top + Height; }
};

// The cell of column c and row r of a grid: its size divided by 7, rounded
// half to even, times the cell's place.
TPopupRect PopupCellRect(int gridWidth, int gridHeight, int column, int row);

struct TPopupPlaceInput {
    int GridLeft = 0, GridTop = 0; // the grid's top-left corner on the screen
    TPopupRect Cell;               // in grid coordinates
    int Width = 0, Height = 0;     // the popup's outer size
    int PointerY = 0;              // on the screen
    TPopupRect Screen;             // the screen the pointer is on
    TPopupRect WorkArea;           // that screen's work area
};

// Top-left corner of the popup: from the middle of the cell, below it in the
// upper half of the screen and above it in the lower half, then pushed into
// the work area.
void PlacePopup(const TPopupPlaceInput &in, int &left, int &top);

} // namespace veltra
