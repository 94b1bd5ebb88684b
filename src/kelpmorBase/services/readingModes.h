// The reading modes and their names.
#pragma once
#include "kelpmorBase/services/NameTable.h"

namespace fablorin {

// How a page is read: the reader taps sentences, the app reads to the reader, or it
// reads and turns the pages by itself.
enum class ReadStyle { By, To, Auto };
inline constexpr NameTable<ReadStyle, 3> readStyleNames{{{{ReadStyle::By, "by"}, {ReadStyle::To, "to"}, {ReadStyle::Auto, "auto"}}}};

// What auto play does at the end of a book: stop, read it again, or go on to the next
// book of the level.
enum class AutoRepeat { None, One, Level };
inline constexpr NameTable<AutoRepeat, 3> autoRepeatNames{
    {{{AutoRepeat::None, "repeat_none"}, {AutoRepeat::One, "repeat_one"}, {AutoRepeat::Level, "repeat_level"}}}};

}  // namespace fablorin
