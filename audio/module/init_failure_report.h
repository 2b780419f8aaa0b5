#pragma once

namespace audio {

// Tells the user that the sound engine could not start. In a QApplication, on its
// thread, a message box with an OK button and no owner shows caption and text (UTF-8)
// and waits for the answer; anywhere else, where no window can be shown, one line
// "caption: text" goes to stderr.
void reportInitFailure(const char* caption, const char* text);

} // namespace audio
