#pragma once

#include <QFont>

namespace update_ui {

// The font of the download list and its header: "新宋体" at 12 pixels, normal
// weight. Where that face is missing Qt falls back to another (a CJK face such
// as WenQuanYi Micro Hei shows the Chinese texts).
QFont listFont();

} // namespace update_ui
