// The tests write six-channel Ogg Vorbis files through libsndfile; libvorbisenc 1.3.7
// loses about 2.8 KB in vorbis_encode_setup_init for each such encoder at 44100 and
// 48000 Hz. Only the tests encode, so only this suite leaves that leak out of
// LeakSanitizer's reports; what the decoder loses is still reported.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:vorbis_encode_setup_init\n";
}
