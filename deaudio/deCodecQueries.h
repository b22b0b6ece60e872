#pragma once

class TdeWaveFormat;

// Questions to the codec service about formats.

// True when the codec service could open a conversion stream from `source` to `dest`; with
// realTime false the conversion need not keep up with real time. Opens nothing.
bool CanConvert(const TdeWaveFormat& source, const TdeWaveFormat& dest, bool realTime);

// Replaces the record at the start of `destination` by the format of `destination`'s tag that
// the codec service suggests for `source`; the bytes after it stay. A failure raises
// EACMConversionError with the result's text (no prefix) and leaves `destination` unchanged.
void SuggestFormatOfTag(const TdeWaveFormat& source, TdeWaveFormat& destination);

// Raises EACMConversionError "Conversion not possible." for a conversion from `source` to `dest`
// that cannot be done, followed on a new line by the codec service's reason when it gives one.
[[noreturn]] void RaiseConversionNotPossible(const TdeWaveFormat& source,
                                             const TdeWaveFormat& dest);
