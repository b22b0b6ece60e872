# The Debian package of the suite (cpack -G DEB): what `cmake --install` puts into the prefix, the
# programs stripped, installed under /usr. Its dependencies are worked out by dpkg-shlibdeps from
# the shared libraries the programs link (dpkg-dev and file must be installed), so that they
# follow the libraries of the build machine's release.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vesk)
set(CPACK_PACKAGE_CONTACT "Vesk maintainers <maintainers@vesk.example.org>" CACHE STRING
    "The package's maintainer")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "sound recorder with level meters, spectrum analyser and audio information tool")
# One string of lines: the package's long description.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Three desktop audio tools around one audio component library:\n"
  "Veskrecorder records the sound input into WAV files with calibrated level\n"
  "meters, an oscilloscope, playback, format conversion and a mixer panel;\n"
  "Veskspectrum shows the octave-band spectrum of the input live and records it;\n"
  "VeskaudioInfo shows the sound devices, the audio codecs with their formats\n"
  "and the free space of the drives. Sound goes through the sound server\n"
  "(PulseAudio or PipeWire), codecs through FFmpeg.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VESK_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
