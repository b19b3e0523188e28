# Third-party libraries, all from Debian's packages (see script/setup).

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

# Debian strips JUCE's bundled codecs, so the system ones are linked instead.
pkg_check_modules(CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg)
# Untrusted audio files are decoded by libsndfile (with libFLAC, libvorbis and libmpg123 behind it).
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile>=1.1)
pkg_check_modules(FLUIDSYNTH REQUIRED IMPORTED_TARGET fluidsynth)
pkg_check_modules(RUBBERBAND REQUIRED IMPORTED_TARGET rubberband)
pkg_check_modules(ZMQ REQUIRED IMPORTED_TARGET libzmq)
# libzmq's Cflags hold "-isystem /usr/include/mit-krb5". FindPkgConfig turns that into an include
# directory only on the first configure of a build folder; later ones read it back from the cache
# as a compile option, so every object using zmq got another command line and was built again
# (script/run after script/test). zmq.h needs none of libzmq's own directories, so the target
# carries none, the same on every configure.
set_target_properties(PkgConfig::ZMQ PROPERTIES INTERFACE_COMPILE_OPTIONS "" INTERFACE_INCLUDE_DIRECTORIES "")
find_path(RAPIDJSON_INCLUDE_DIR rapidjson/document.h REQUIRED)
find_path(CPPZMQ_INCLUDE_DIR zmq.hpp REQUIRED)

add_library(tembrel_rapidjson INTERFACE)
target_include_directories(tembrel_rapidjson SYSTEM INTERFACE ${RAPIDJSON_INCLUDE_DIR})
# Request values are compared with and copied into std::string.
target_compile_definitions(tembrel_rapidjson INTERFACE RAPIDJSON_HAS_STDSTRING=1)

add_library(tembrel_zmq INTERFACE)
target_include_directories(tembrel_zmq SYSTEM INTERFACE ${CPPZMQ_INCLUDE_DIR})
target_link_libraries(tembrel_zmq INTERFACE PkgConfig::ZMQ)

find_package(JUCE CONFIG REQUIRED)

# JUCE's modules are compiled once into this static library, which the program, every test and
# every benchmark link.
add_library(juce_bundle STATIC)
target_link_libraries(juce_bundle
  PRIVATE
    juce::juce_core
    juce::juce_events
    juce::juce_data_structures
    juce::juce_graphics
    juce::juce_gui_basics
    juce::juce_gui_extra
    juce::juce_audio_basics
    juce::juce_audio_devices
    juce::juce_audio_formats
    juce::juce_audio_processors
    juce::juce_audio_utils
    juce::juce_dsp
  PUBLIC
    juce::juce_recommended_config_flags
    juce::pkgconfig_JUCE_IMG_LINUX_DEPS
    PkgConfig::CODECS
    Threads::Threads
    ${CMAKE_DL_LIBS})
target_compile_definitions(juce_bundle PUBLIC
  JUCE_WEB_BROWSER=0
  JUCE_USE_CURL=0
  JUCE_JACK=1
  JUCE_USE_MP3AUDIOFORMAT=1
  JUCE_ALSA=1
  JUCE_MODAL_LOOPS_PERMITTED=1
  JUCE_STANDALONE_APPLICATION=1
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_REPORT_APP_USAGE=0
  JUCE_PLUGINHOST_VST3=1
  JUCE_PLUGINHOST_LV2=1
  JUCE_PLUGINHOST_LADSPA=0
  JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1)
# Guards around JUCE's LV2 hosting (see the source file): lilv's instantiate and free and the C
# library's dlsym are wrapped at link time for everything that links the bundle.
set(JUCE_LV2_SDK ${JUCE_MODULES_DIR}/juce_audio_processors/format_types/LV2_SDK)
target_sources(juce_bundle PRIVATE ${CMAKE_CURRENT_LIST_DIR}/juce_bundle/Lv2HostingGuards.cpp)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/juce_bundle/Lv2HostingGuards.cpp
  PROPERTIES INCLUDE_DIRECTORIES "${JUCE_LV2_SDK}/lilv;${JUCE_LV2_SDK}/lv2")
target_link_options(juce_bundle INTERFACE
  -Wl,--wrap=lilv_plugin_instantiate -Wl,--wrap=lilv_instance_free -Wl,--wrap=dlsym)
# Consumers see the modules' include paths and definitions without compiling the modules again.
target_include_directories(juce_bundle SYSTEM INTERFACE
  $<TARGET_PROPERTY:juce_bundle,INCLUDE_DIRECTORIES>)
target_compile_definitions(juce_bundle INTERFACE
  $<TARGET_PROPERTY:juce_bundle,COMPILE_DEFINITIONS>)

find_package(GTest CONFIG QUIET)
if(NOT GTest_FOUND)
  find_package(GTest REQUIRED)
endif()
