# Sourced by run.sh, test.sh and .ci/run: installs the Debian packages the
# build needs that are not installed yet, through sudo when not root.

MORV_PACKAGES=(
    cmake
    g++
    make
    qt6-base-dev
    qt6-qpa-plugins
    libsqlite3-dev
    zlib1g-dev
    libgtest-dev
    # The oracles of the annotation and export tests: the same question
    # answered by interval intersection, and a VCF read by the standard tool.
    bedtools
    bcftools
    # The oracle of the GFF3 reader: which features are transcripts, and
    # their exons.
    gffread
    # The oracle of the consequence engine: terms, impacts and HGVS names of
    # variants on the same FASTA and GTF.
    snpeff
)

morv_ensure_packages() {
    local missing=()
    local package
    for package in "${MORV_PACKAGES[@]}" "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    echo "Installing missing packages: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# morv_configure DIR [cmake options...]: configures DIR from the current
# directory's sources unless DIR has a cache already; the options count only on
# that first run, later ones keep what the cache holds.
morv_configure() {
    local dir=$1
    shift
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        cmake -S . -B "$dir" "$@"
    fi
}

# morv_build DIR [cmake options...]: configures DIR once, then builds it
# incrementally.
morv_build() {
    morv_configure "$@"
    cmake --build "$1" -j"$(nproc)"
}
