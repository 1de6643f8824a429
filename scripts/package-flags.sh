# Sourced: exports the flags the package is built with, Debian's standard
# build flags with all hardening (stack protector, fortified functions,
# read-only relocations bound at start). scripts/package.sh builds with them;
# .ci/run configures its one gcc tree with them, so the tested build is the
# packaged one.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CXXFLAGS LDFLAGS
