#!/usr/bin/env bash
# Cross-builds the libraries of the tool and its tests for 64-bit Windows,
# statically, from Debian's own source packages: libsodium, libzip, libxml2,
# libxlsxwriter, libical, gettext's libintl, and GoogleTest from
# /usr/src/googletest. Each is configured with only what the tool uses (no
# docs, tests, bindings or optional codecs).
#
# The prefix lives in a cache folder named after the source versions, the
# libraries asked for and this script, and is reused when present:
#   [WAKANTO_WIN_LIBS="libsodium googletest"] build-deps.sh [CACHE]
# prints the prefix on its last line. WAKANTO_WIN_LIBS names the libraries
# to build (all by default; the tests alone need libsodium and googletest).
# Build times go to CACHE/times-<key>.log.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache=${1:-${WAKANTO_WIN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/wakanto-windows}}
jobs=${JOBS:-$(nproc)}
host=x86_64-w64-mingw32
sources=(libsodium libzip libxml2 libxlsxwriter libical3 gettext)
wanted=" ${WAKANTO_WIN_LIBS:-libsodium libzip libxml2 libxlsxwriter libical libintl googletest} "

bash "$here/install-toolchain.sh" >&2

version_of() {
  apt-cache showsrc --only-source "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -n 1
}
key_text=$(for s in "${sources[@]}"; do echo "$s $(version_of "$s")"; done
           dpkg-query -W -f='${Version}\n' g++-mingw-w64-x86-64-posix googletest
           echo "$wanted"
           cat "$0")
key=$(printf '%s' "$key_text" | sha256sum | cut -c1-16)
prefix=$cache/prefix-$key
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

mkdir -p "$cache"
work=$cache/work-$key
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix"
times=$cache/times-$key.log
: >"$times"

export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig
export PKG_CONFIG_PATH=
export CFLAGS="-O2" CXXFLAGS="-O2"
toolchain=$(cd "$here/../.." && pwd)/cmake/mingw-w64.cmake
autotools=(--host=$host --prefix="$prefix" --disable-shared --enable-static --disable-dependency-tracking)
cmake_cross=(-G "Unix Makefiles" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DWAKANTO_WIN_PREFIX="$prefix"
             -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF
             -DCMAKE_CROSSCOMPILING_EMULATOR=)

# Unpacks a source package into $work/<name> and enters it. Where the
# mirror lacks the Debian part (packaging only), the upstream tarball does.
fetch() {
  cd "$work"
  apt-get source --download-only -qq "$1" >/dev/null 2>&1 || true
  if ! dpkg-source --no-check -x "$(ls "$1"_*.dsc | head -n 1)" "$1" >/dev/null 2>&1; then
    rm -rf "$1"
    mkdir "$1"
    tar -xf "$(ls "$1"_*.orig.tar.* | head -n 1)" -C "$1" --strip-components=1
  fi
  cd "$work/$1"
}
# Keeps the library's licence for the zip, from the source folder entered.
keep_licence() {
  mkdir -p "$prefix/licences"
  local file
  for file in COPYING.LIB COPYING LICENSE License.txt Copyright; do
    if [ -f "$file" ]; then
      cp "$file" "$prefix/licences/$1.txt"
      return
    fi
  done
  echo "no licence file for $1" >&2
  return 1
}
# Debian's sources of some libraries come without a generated configure, or
# with patches to what it is made from: then it is made anew.
configure_ready() {
  if [ ! -x configure ] || [ -n "$(find . -name Makefile.am -newer configure | head -n 1)" ]; then
    autoreconf -fi
  fi
}
# Runs one library's build, where it is wanted, and notes its time.
timed() {
  local name=$1 start=$SECONDS
  shift
  [[ $wanted == *" $name "* ]] || return 0
  echo "== $name" >&2
  # In the background, so that set -e holds inside (it does not in a subshell
  # tested with || or if).
  ("$@") >"$work/$name.log" 2>&1 &
  if ! wait $!; then
    tail -n 40 "$work/$name.log" >&2
    echo "$name failed" >&2
    exit 1
  fi
  printf '%5ss  %s\n' $((SECONDS - start)) "$name" | tee -a "$times" >&2
}

sodium() {
  fetch libsodium
  keep_licence libsodium
  configure_ready
  ./configure "${autotools[@]}" --disable-pie --disable-ssp
  make -C src -j "$jobs" install
  make install-pkgconfigDATA
}
zip_() {
  fetch libzip
  keep_licence libzip
  cmake -S . -B b "${cmake_cross[@]}" -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
    -DENABLE_GNUTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF -DENABLE_COMMONCRYPTO=OFF \
    -DENABLE_WINDOWS_CRYPTO=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_OSSFUZZ=OFF \
    -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
  cmake --build b -j "$jobs" --target install
}
xml2() {
  fetch libxml2
  keep_licence libxml2
  configure_ready
  ./configure "${autotools[@]}" --without-python --without-iconv --without-icu --without-lzma \
    --without-zlib --without-http --without-ftp --without-threads --without-debug --without-docbook \
    --without-catalog --without-html --without-legacy --without-modules --without-schematron \
    --without-valid --without-xinclude --without-xptr --without-c14n --without-writer --without-push \
    --without-readline --without-history
  make -j "$jobs" libxml2.la
  make install-libLTLIBRARIES install-pkgconfigDATA
  make -C include install
}
xlsxwriter() {
  fetch libxlsxwriter
  keep_licence libxlsxwriter
  cmake -S . -B b "${cmake_cross[@]}" -DUSE_SYSTEM_MINIZIP=OFF -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF \
    -DUSE_OPENSSL_MD5=OFF -DUSE_NO_MD5=ON
  cmake --build b -j "$jobs" --target install
}
ical() {
  fetch libical3
  keep_licence libical
  cmake -S . -B b "${cmake_cross[@]}" -DSTATIC_ONLY=ON -DICAL_GLIB=OFF -DICAL_BUILD_DOCS=OFF \
    -DGOBJECT_INTROSPECTION=OFF -DLIBICAL_BUILD_TESTING=OFF -DWITH_CXX_BINDINGS=OFF \
    -DENABLE_GTK_DOC=OFF -DUSE_BUILTIN_TZDATA=ON -DCMAKE_DISABLE_FIND_PACKAGE_ICU=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_BDB=ON -DCMAKE_DISABLE_FIND_PACKAGE_Doxygen=ON
  cmake --build b -j "$jobs" --target install
}
intl() {
  fetch gettext
  configure_ready
  cd gettext-runtime
  (cd intl && keep_licence libintl) || keep_licence libintl
  ./configure "${autotools[@]}" --disable-libasprintf --disable-java --disable-csharp \
    --disable-threads --without-libiconv-prefix --disable-c++ --with-included-gettext
  make -C intl -j "$jobs"
  make -C intl install
}
gtest() {
  cmake -S /usr/src/googletest -B "$work/googletest" "${cmake_cross[@]}" -DINSTALL_GTEST=ON \
    -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=OFF
  cmake --build "$work/googletest" -j "$jobs" --target install
}

timed libsodium sodium
timed libzip zip_
timed libxml2 xml2
timed libxlsxwriter xlsxwriter
timed libical ical
timed libintl intl
timed googletest gtest

# What the C and C++ runtimes linked statically into the programs come under.
cp /usr/share/doc/libz-mingw-w64/copyright "$prefix/licences/zlib.txt"
cp /usr/share/doc/mingw-w64-common/copyright "$prefix/licences/mingw-w64.txt" 2>/dev/null || true
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$prefix/licences/gcc-runtime.txt" 2>/dev/null || true

touch "$prefix/.complete"
rm -rf "$work"
# Prefixes of other source versions are not used again.
for old in "$cache"/prefix-* "$cache"/work-* "$cache"/times-*.log; do
  case $old in *"$key"*) ;; *) rm -rf "$old" ;; esac
done
echo "$prefix"
