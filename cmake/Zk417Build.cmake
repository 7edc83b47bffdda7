# Shared compile settings for our own targets.

# JUCE's recommended warnings for code we write; JUCE's own sources are
# compiled without them.
function(zk417_enable_warnings target)
    target_link_libraries(${target} PRIVATE juce::juce_recommended_warning_flags)
endfunction()

# Sanitizer flags, applied to every target of a sanitizer build tree.
if(ZK417_SANITIZER STREQUAL "thread")
    add_compile_options(-fsanitize=thread -O1 -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(ZK417_SANITIZER STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -O1 -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        add_compile_options(-fsanitize=fuzzer-no-link)
    endif()
elseif(NOT ZK417_SANITIZER STREQUAL "")
    message(FATAL_ERROR "ZK417_SANITIZER must be empty, thread or address")
endif()

find_program(ZK417_CCACHE ccache)
if(ZK417_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER "${ZK417_CCACHE}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${ZK417_CCACHE}")
endif()

# Lets a test or tool executable use the plug-in's shared-code library (JUCE,
# core, editor, game) exactly as the plug-in targets do, without compiling
# JUCE again: same include folders, same JUCE configuration, minus the flags
# that only the plug-in wrappers may see.
function(zk417_link_juce_library target library)
    target_link_libraries(${target} PRIVATE ${library})
    target_include_directories(${target} PRIVATE
        $<TARGET_PROPERTY:${library},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE
        $<FILTER:$<TARGET_PROPERTY:${library},COMPILE_DEFINITIONS>,EXCLUDE,JucePlugin_Build_|JUCE_SHARED_CODE>)
endfunction()

function(zk417_link_shared_code target)
    zk417_link_juce_library(${target} ZK417Ex9)
endfunction()

# Adds our own sources to the plug-in's shared-code library, with warnings
# (JUCE's module sources compiled into the same library stay quiet).
function(zk417_add_shared_code_sources)
    set(sources)
    foreach(source IN LISTS ARGN)
        get_filename_component(path "${source}" ABSOLUTE)
        list(APPEND sources "${path}")
    endforeach()
    target_sources(ZK417Ex9 PRIVATE ${sources})
    set_source_files_properties(${sources} TARGET_DIRECTORY ZK417Ex9 PROPERTIES
        COMPILE_OPTIONS "$<TARGET_PROPERTY:juce::juce_recommended_warning_flags,INTERFACE_COMPILE_OPTIONS>")
endfunction()

# A room of the core (a folder of source/core): an object library compiled
# into the plug-in's shared code with the shared code's JUCE configuration,
# whose include path holds only JUCE's module headers, its own folder and the
# folders of the rooms it USES, so that including anything else of ours does
# not build. JUCE's module targets are not linked: they would compile JUCE's
# sources into the room a second time. The room's headers are also compiled
# together, on the same terms, in a check of their own (built with the main
# tree), so that header-only code keeps the rule too.
function(zk417_add_core_room target)
    cmake_parse_arguments(ARG "" "" "SOURCES;USES" ${ARGN})

    set(folders "${CMAKE_CURRENT_SOURCE_DIR}")
    foreach(room IN LISTS ARG_USES)
        get_filename_component(folder "${room}" ABSOLUTE)
        list(APPEND folders "${folder}")
    endforeach()

    file(GLOB headers CONFIGURE_DEPENDS RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
    set(includes "")
    foreach(header IN LISTS headers)
        string(APPEND includes "#include \"${header}\"\n")
    endforeach()
    set(headerCheck "${CMAKE_CURRENT_BINARY_DIR}/${target}_headers.cpp")
    file(CONFIGURE OUTPUT "${headerCheck}" CONTENT "${includes}")

    add_library(${target} OBJECT ${ARG_SOURCES})
    add_library(${target}_headers OBJECT "${headerCheck}")

    get_target_property(visibility ZK417Ex9 CXX_VISIBILITY_PRESET)
    get_target_property(inlinesHidden ZK417Ex9 VISIBILITY_INLINES_HIDDEN)

    foreach(library IN ITEMS ${target} ${target}_headers)
        target_include_directories(${library} PRIVATE
            ${folders}
            $<TARGET_PROPERTY:juce::juce_core,INTERFACE_INCLUDE_DIRECTORIES>)
        target_compile_definitions(${library} PRIVATE
            $<TARGET_PROPERTY:ZK417Ex9,COMPILE_DEFINITIONS>)
        target_link_libraries(${library} PRIVATE juce::juce_recommended_config_flags)
        set_target_properties(${library} PROPERTIES
            CXX_VISIBILITY_PRESET "${visibility}"
            VISIBILITY_INLINES_HIDDEN "${inlinesHidden}")
        zk417_enable_warnings(${library})
    endforeach()

    target_link_libraries(ZK417Ex9 PRIVATE ${target})
endfunction()

# Embeds files in a binary-data library linked into the plug-in's shared code.
# JUCE's rule watches only the list of files, so it is made to depend on the
# files themselves too: a regenerated image is embedded again.
function(zk417_add_binary_data target header namespace)
    cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
    juce_add_binary_data(${target}
        HEADER_NAME ${header}
        NAMESPACE ${namespace}
        SOURCES ${ARG_SOURCES})

    set(paths)
    foreach(source IN LISTS ARG_SOURCES)
        get_filename_component(path "${source}" ABSOLUTE)
        list(APPEND paths "${path}")
    endforeach()

    add_custom_command(
        OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_${target}/JuceLibraryCode/BinaryData1.cpp"
        APPEND
        DEPENDS ${paths})

    target_link_libraries(ZK417Ex9 PRIVATE ${target})
endfunction()
