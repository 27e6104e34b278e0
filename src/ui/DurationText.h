#pragma once

#include <QString>

// Texts of durations and fractions shown on cards, prompts and rows.
namespace DurationText {

// Seconds as the engine reports them, in whole milliseconds: not a number reads as zero, and lengths
// beyond what arithmetic on milliseconds can carry (a crafted file's) are held to +/- 2^53 ms (about
// 285,000 years) instead of overflowing.
qint64 fromSeconds(double seconds);

// MM:SS below one hour, HH:MM:SS from one hour on (hours padded to at least two digits).
QString clock(qint64 milliseconds);
// Whole hours and the remaining whole minutes, each at least two digits: 90 minutes give "01:30".
// Negative lengths read as zero.
QString hoursMinutes(qint64 milliseconds);
// "1h 5m left" from one hour on, "59m left" below; minutes are not padded.
QString timeRemaining(qint64 milliseconds);
// A fraction as a whole percentage, halves away from zero: 0.375 gives 38.
int percent(double fraction);

} // namespace DurationText
