// skinned-player: a host of the lobby suite's two libraries. Its window takes its
// look from a skin file through lum2wui (a background and a play button), and the
// button plays a sound file through Audio.
//
// usage: skinned-player SOUND_FILE [--check]
//   --check  instead of waiting for clicks: shows the window, prints the colours
//            the skin painted at two places and whether the sound plays, and ends.
#include <cstdint>
#include <cstdio>
#include <string>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <audio/audio_play.h>
#include <lum2wui/lum2wui.h>

namespace {

// Control ids in skin/player.skin.
constexpr unsigned kBackground = 1;
constexpr unsigned kPlayButton = 2;

// The play button: a child window that the library places and paints in its state.
class PlayButton : public QWidget {
public:
    PlayButton(QWidget* parent, std::uint32_t skin, IAudioPlay* player, std::string sound)
        : QWidget(parent)
        , m_skin(skin)
        , m_player(player)
        , m_sound(std::move(sound)) {}

    void play() { m_player->Play(m_sound.c_str()); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        wuiPaintControl(this, &painter, m_skin, kPlayButton, m_pressed ? 1 : 0, false, false);
    }
    void mousePressEvent(QMouseEvent*) override {
        m_pressed = true;
        update();
    }
    void mouseReleaseEvent(QMouseEvent*) override {
        m_pressed = false;
        update();
        play();
    }

private:
    std::uint32_t m_skin;
    IAudioPlay* m_player;
    std::string m_sound;
    bool m_pressed = false;
};

// The window: its background is the skin's, stretched to the window's size.
class PlayerWindow : public QWidget {
public:
    PlayerWindow(std::uint32_t skin, IAudioPlay* player, const std::string& sound)
        : m_skin(skin)
        , m_button(new PlayButton(this, skin, player, sound)) {
        setWindowTitle("Skinned player");
        // The skin's records say where things are: the window has the background's
        // size, and the button sits where its record places it.
        const _struct_ctl* background = wuiGetControlById(skin, kBackground);
        const _struct_ctl* button = wuiGetControlById(skin, kPlayButton);
        setFixedSize(background->ctlW, background->ctlH);
        m_button->setGeometry(button->ctlX, button->ctlY, button->ctlW, button->ctlH);
    }

    PlayButton& button() { return *m_button; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        wuiPaintControl(this, &painter, m_skin, kBackground, 0, false, false);
    }

private:
    std::uint32_t m_skin;
    PlayButton* m_button;
};

// Prints what the skin painted and whether the sound plays a moment after the
// button was pressed; 0 when it plays.
int check(PlayerWindow& window, IAudioPlay& player) {
    const QImage shot = window.grab().toImage();
    std::printf("background %s\n", QColor(shot.pixel(10, 60)).name().toUtf8().constData());
    std::printf("button %s\n", QColor(shot.pixel(120, 60)).name().toUtf8().constData());
    window.button().play();
    QTimer::singleShot(500, [&player] {
        const bool playing = player.IsPlaying();
        std::printf("sound %s, %u ms long\n", playing ? "playing" : "not playing",
                    static_cast<unsigned>(player.GetLength()));
        QApplication::exit(playing ? 0 : 1);
    });
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 2 || arguments.size() > 3 ||
        (arguments.size() == 3 && arguments[2] != "--check")) {
        std::fprintf(stderr, "usage: skinned-player SOUND_FILE [--check]\n");
        return 2;
    }
    const std::string skinFolder = QApplication::applicationDirPath().toStdString() + "/skin/";
    const std::uint32_t skin = wuiOpen((skinFolder + "player.skin").c_str());
    if (skin == 0 || !wuiGetControlById(skin, kBackground) ||
        !wuiGetControlById(skin, kPlayButton)) {
        std::fprintf(stderr, "skinned-player: %splayer.skin is missing or lacks its controls\n",
                     skinFolder.c_str());
        return 1;
    }
    wuiSetRuntimePath(skin, skinFolder);

    IAudioPlay* player = CreateAudioPlay();
    int result = 0;
    {
        PlayerWindow window(skin, player, arguments[1].toStdString());
        window.show();
        result = arguments.size() == 3 ? check(window, *player) : QApplication::exec();
    }
    DeleteAudioPlay(&player);
    wuiClose(skin);
    return result;
}
