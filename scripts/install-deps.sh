#!/usr/bin/env bash
# Installs the Debian packages Wexlo builds and tests with; only what is missing.
# Safe to run again: it does nothing when everything is present.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config
    libwxgtk3.2-dev libglu1-mesa-dev libglew-dev libftgl-dev libegl-dev libegl-mesa0
    # GTK's headers: a language switch renames the modifier keys GTK writes beside menu items
    libgtk-3-dev
    libfreetype-dev libfontconfig-dev libfftw3-dev libtiff-dev
    # DICOM import: DCMTK with its JPEG and JPEG-LS decoders
    libdcmtk-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth gettext locales fonts-dejavu-core fonts-liberation2
    # translations: the toolkit's own catalogues, the catalogue checker (scripts/check-po.py)
    # and a CJK font, so Chinese and Japanese menus show their script
    wx3.2-i18n python3-polib fonts-wqy-microhei
    # the NEB export tests audit canvas DXF drawings and render canvas EPS pages with these
    python3-ezdxf ghostscript
    # the STL-writing tests check closed solids with admesh
    admesh
    # face detection: dlib and its 68-point landmark model (/usr/share/dlib); the face tests use
    # the public-domain astronaut portrait that python3-skimage ships
    libdlib-dev libdlib-data python3-skimage
    # the tunable-filter controller of the VY instrument commands is reached over libusb
    libusb-1.0-0-dev
    # AVI video import decodes through libavformat, libavcodec and libswscale; the tests make
    # their fixtures and check our files with ffmpeg and ffprobe
    libavformat-dev libavcodec-dev libswscale-dev libavutil-dev ffmpeg
    # the live camera of the VY window reads video devices through libv4l2
    libv4l-dev
    # the multi-image preview decodes JPEG thumbnails at a reduced size through libjpeg
    libjpeg-dev
    # PNG pictures are read and written through libpng (grey files as grey, at zlib's fast
    # settings), and the batch benchmark's reference loop reads and writes PNG through it
    libpng-dev zlib1g-dev
    # clang and its runtime only for the libFuzzer build of scripts/fuzz.sh
    clang libclang-rt-14-dev
    # lld links the program and the test programs (CMake falls back to the default linker without it)
    lld
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "install-deps: installing ${missing[*]}"
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -qq
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The system locales of the 21 user-interface languages: the toolkit switches the program's
# language through them. Only missing ones are generated.
locales=(
    zh_CN zh_TW cs_CZ da_DK nl_NL en_GB fr_FR de_DE el_GR he_IL it_IT ja_JP lt_LT ms_MY
    pl_PL pt_PT pt_BR ru_RU sk_SK sl_SI es_ES
)
present=$(locale -a 2>/dev/null | tr '[:upper:]' '[:lower:]')
missing_locales=()
for l in "${locales[@]}"; do
    lower=$(echo "$l" | tr '[:upper:]' '[:lower:]')
    if ! grep -qx "${lower}\.utf8" <<<"$present"; then
        missing_locales+=("$l")
    fi
done

if [ ${#missing_locales[@]} -gt 0 ] && [ -f /etc/locale.gen ] && command -v locale-gen >/dev/null; then
    echo "install-deps: generating locales ${missing_locales[*]}"
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
    for l in "${missing_locales[@]}"; do
        # Uncomment the line when it is there, else add it.
        if grep -q "^# *${l}\.UTF-8 UTF-8" /etc/locale.gen; then
            "${sudo_cmd[@]}" sed -i "s/^# *\(${l}\.UTF-8 UTF-8\)/\1/" /etc/locale.gen
        elif ! grep -q "^${l}\.UTF-8 UTF-8" /etc/locale.gen; then
            echo "${l}.UTF-8 UTF-8" | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
        fi
    done
    "${sudo_cmd[@]}" locale-gen >/dev/null
fi
