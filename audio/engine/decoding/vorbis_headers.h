#pragma once

// Checks an Ogg Vorbis file's three header packets before libsndfile opens it.
//
// libsndfile 1.2.0 loses the Vorbis decoder's setup (about 6 KB) each time it refuses
// an Ogg Vorbis file whose headers are broken or cut short, because it sets up its
// clean-up only after the headers parse. Refusing such files first keeps a player
// that is handed many of them from growing.

namespace audio {

// Reads the file open on descriptor from its start (without moving its offset). false
// when it begins an Ogg stream of Vorbis whose identification, comment or setup
// header is missing or does not parse; true otherwise, for any other file too.
bool vorbisHeadersParse(int descriptor);

} // namespace audio
