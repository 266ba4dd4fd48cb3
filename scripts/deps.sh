# Installs the Debian packages the build needs when any is missing (sourced by ./run and ./test).
trailhaul_packages=(
  cmake g++ make pkg-config
  libsqlite3-dev libbullet-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libcurl4-openssl-dev ca-certificates  # web requests (remote data, backend, pictures)
  libcpp-httplib-dev  # the dev server
  libstb-dev  # picture decoding
  libsystemd-dev  # tests: the device id is compared with libsystemd's machine-id derivation
  # asset-file fuzz targets (libFuzzer) and the ThreadSanitizer runtime for the threaded tests
  clang-14 libclang-rt-14-dev libtsan2
  # engagement services (the online module): SMTP/HTTP client, MQTT push client, desktop notifications
  libmosquitto-dev libnotify-dev libnotify-bin
  # engagement test peers: SMTP server, MQTT broker, test certificates, a desktop notification server
  python3-aiosmtpd mosquitto openssl dbus-daemon python3-dbus python3-gi
  clickhouse-server clickhouse-client  # the analytics tests' ClickHouse server and its client
  systemd  # systemd-analyze checks the reminder units the tests write
  # the window: SDL2, OpenGL (libepoxy, Mesa with EGL), Dear ImGui, OpenAL Soft, stb, the font
  libsdl2-dev libepoxy-dev libimgui-dev libopenal-dev libgl-dev libegl-dev libegl1 libegl-mesa0 libgl1-mesa-dri fonts-dejavu-core
  # tests of the window: a virtual X server, keyboard input sent to it
  xvfb xauth xdotool
  xdg-utils  # the window game opens links with xdg-open
  # the desktop package: CPack's .deb (dpkg-shlibdeps), and the checks of its entry and metainfo
  dpkg-dev desktop-file-utils appstream
)

trailhaul_ensure_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${missing[*]}" >&2
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >&2
}

trailhaul_jobs() {
  local n
  n=$(nproc 2>/dev/null || echo 2)
  echo "$n"
}
