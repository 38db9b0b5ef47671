#pragma once
// The program's version, compiled in from the build's project version.

struct TVersion {
    int major, minor, release, build;
};

constexpr TVersion ProgramVersion{MORVANE_VERSION_MAJOR, MORVANE_VERSION_MINOR, MORVANE_VERSION_PATCH,
                                  MORVANE_VERSION_TWEAK};
