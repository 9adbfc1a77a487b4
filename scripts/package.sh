#!/usr/bin/env bash
# Set-up as for run.sh, then the Debian package build/quillwright_VERSION_ARCH.deb, its
# dependencies read from the binary by dpkg-shlibdeps.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
qw_install_missing dpkg-dev
(cd "$QW_BUILD" && cpack -G DEB)
