# What the demo works with, made fresh on each run: three games as a publisher
# ships them, a crash report, a skin file and a play list. Sourced by
# scripts/demo; defines functions only.

# random_file PATH KIB: a file of random bytes, which no archive can shrink, so
# that its download takes a visible while.
random_file() {
  mkdir -p "$(dirname "$1")"
  head -c "$(($2 * 1024))" /dev/urandom >"$1"
}

# sha256_of FILE
sha256_of() { sha256sum "$1" | cut -d' ' -f1; }

# size_of FILE
size_of() { stat -c %s "$1"; }

# write_list FILE: the update list read from standard input, in UTF-8, stored in
# the legacy code page with Windows line ends, as the publisher's tools write it.
write_list() {
  sed 's/$/\r/' | iconv -f UTF-8 -t GBK >"$1"
}

# index_file FILE VERSION LIST_URL
index_file() {
  printf '[config]\n%s=%s\nother=%s\n' "$2" "$3" "$3" | write_list "$1"
}

# make_games WEB SITE: the three games' archives, files, index files and update
# lists in WEB, published at the URL SITE.
make_games() {
  local web=$1 site=$2 src
  src=$(mktemp -d "$web/.src.XXXXXX")

  # 星际远航 (game 1): an archive of folders with Chinese names and a script that
  # finishes the installation, a patch file downloaded on its own, a folder
  # for saved games and a copied configuration.
  mkdir -p "$src/1/星际远航/配置" "$src/1/星际远航/资源/音乐"
  echo "分辨率=1280x720" >"$src/1/星际远航/配置/默认.cfg"
  echo "欢迎来到星际远航！" >"$src/1/星际远航/说明.txt"
  random_file "$src/1/星际远航/资源/音乐/主题曲.pak" 3072
  cat >"$src/1/星际远航/完成安装.sh" <<'SH'
#!/bin/sh
# Run by Update as the list's last command: records that the installation ended.
cd "$(dirname "$0")" && echo "安装完成 $(date '+%F %T')" >安装记录.txt
SH
  chmod +x "$src/1/星际远航/完成安装.sh"
  (cd "$src/1" && zip -qr "$web/game1.zip" .)
  echo "1.0 版更新：修正了存档问题。" >"$web/patch1.txt"
  # Update runs a list only when the srcfile of its last entry exists on the
  # server: publishers name one there even for a command that takes none.
  write_list "$web/list1.ini" <<INI
[list0]
action=3
srcfile=$site/game1.zip
destfile=game1.zip
cmd=DEC
size=$(size_of "$web/game1.zip")
sha256=$(sha256_of "$web/game1.zip")
[list1]
action=1
destfile=星际远航\\存档
cmd=CRE
[list2]
action=2
srcfile=$site/patch1.txt
destfile=星际远航\\更新说明.txt
size=$(size_of "$web/patch1.txt")
sha256=$(sha256_of "$web/patch1.txt")
[list3]
action=1
srcfile=星际远航\\配置\\默认.cfg
destfile=星际远航\\配置\\我的.cfg
cmd=COPY
[list4]
action=1
srcfile=$site/patch1.txt
destfile=星际远航\\完成安装.sh
cmd=EXEC
[list5]
action=0
INI
  index_file "$web/index1.ini" 1.0 "$site/list1.ini"

  # 古城探险 (game 2): one large archive, the one the window is seen downloading.
  mkdir -p "$src/2/古城探险/地图"
  random_file "$src/2/古城探险/地图/第一关.map" 5120
  (cd "$src/2" && zip -qr "$web/game2.zip" .)
  write_list "$web/list2.ini" <<INI
[list0]
action=3
srcfile=$site/game2.zip
destfile=game2.zip
cmd=DEC
size=$(size_of "$web/game2.zip")
sha256=$(sha256_of "$web/game2.zip")
[list1]
action=0
INI
  index_file "$web/index2.ini" 2.3 "$site/list2.ini"

  # 棋牌乐园 (game 3): a small update that replaces a file of the old version.
  mkdir -p "$src/3/棋牌乐园"
  echo "版本 1.2" >"$src/3/棋牌乐园/版本.txt"
  (cd "$src/3" && zip -qr "$web/game3.zip" .)
  write_list "$web/list3.ini" <<INI
[list0]
action=1
destfile=棋牌乐园\\旧规则.txt
cmd=DEL
[list1]
action=3
srcfile=$site/game3.zip
destfile=game3.zip
cmd=DEC
size=$(size_of "$web/game3.zip")
sha256=$(sha256_of "$web/game3.zip")
[list2]
action=0
INI
  index_file "$web/index3.ini" 1.2 "$site/list3.ini"
  rm -rf "$src"
}

# make_skin FOLDER: a skin file FOLDER/update.skin that puts Update's own pictures
# together as a window: title, header, list area, bottom and buttons.
make_skin() {
  local folder=$1
  mkdir -p "$folder/pics"
  cp "$root"/update/ui/skin/*.png "$folder/pics/"
  cat >"$folder/update.skin" <<'SKIN'
[SUMMARY]
fileflag=KIV2DWUIENGINE
[IMAGE]
IMG1=pics/title.png
IMG2=pics/header_background.png
IMG3=pics/bottom.png
IMG4=pics/close_strip.png
IMG5=pics/minimise_strip.png
IMG6=pics/cancel_all_strip.png
IMG7=pics/progress_frame.png
IMG8=pics/left_edge.png
IMG9=pics/right_edge.png
[CTL1]
IMG=1
IMGW=437
IMGH=35
[CTL2]
IMG=2
IMGW=10
IMGH=23
CTLY=35
CTLW=437
CTLH=23
ADJUSTSIZE=1
WINSPLITTYPE=1
WINSPLITX1=2
WINSPLITX2=2
WINSPLITY1=2
WINSPLITY2=2
[CTL3]
IMG=3
IMGW=437
IMGH=43
CTLY=106
[CTL4]
CTLTYPE=1
IMG=4
IMGW=144
IMGH=26
BNSTATECOUNT=4
CTLX=395
CTLY=4
[CTL5]
CTLTYPE=1
IMG=5
IMGW=112
IMGH=26
BNSTATECOUNT=4
CTLX=365
CTLY=4
[CTL6]
CTLTYPE=1
IMG=6
IMGW=296
IMGH=26
BNSTATECOUNT=4
CTLX=350
CTLY=114
[CTL7]
IMG=7
IMGW=135
IMGH=12
CTLX=150
CTLY=70
SKIN
}

# make_tones FOLDER: three short tones as WAV files, the notes of a major chord.
make_tones() {
  /usr/bin/python3 - "$1" <<'PY'
import math, struct, sys, wave
for name, hertz in (("do.wav", 523.25), ("mi.wav", 659.25), ("sol.wav", 783.99)):
    with wave.open(f"{sys.argv[1]}/{name}", "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(44100)
        frames = int(44100 * 1.2)
        fade = 2000
        samples = (int(12000 * min(1, i / fade, (frames - i) / fade)
                       * math.sin(2 * math.pi * hertz * i / 44100)) for i in range(frames))
        out.writeframes(b"".join(struct.pack("<h", s) for s in samples))
PY
}
