# libFuzzer targets of the SVG family (clang-14), built beside the main build when clang and its
# libFuzzer runtime work (probed once, in cmake/velmaris.cmake), each with a short bounded run as a unit
# test:
#   svg_record_fuzzer  arbitrary bytes read as a drawing's JSON form (seeds/json)
#   svg_xml_fuzzer     arbitrary bytes read as the XML form of a drawing and of a few elements
#                      (seeds/xml, the XML framework's seeds and a few Tango icons)
# Longer runs, from build/types:
#   mkdir -p svg_xml_corpus && ./svg_xml_fuzzer svg_xml_corpus <seeds...> -dict=<source>/types/fuzz/svg.dict
#     -max_len=20480 -workers=4 -jobs=4 -max_total_time=600
#
# The family's sources (the records' JSON readers and their XML readers and writers) are compiled
# once for both targets, without optimization and without the undefined-behaviour checks: the family
# costs minutes of clang time otherwise.  They are compiled in groups, a few unity sources of eight
# each: the sources share the record layer's headers and much of its instantiations, which a group
# compiles once (about 40 % less clang time than one source at a time).  The harnesses, the XML form's own
# sources (names, values, the generic reader, the report), the XML framework, the record layer and
# the base sources they need carry both sanitizers.
#
# The targets are made once every package has been read (the XML framework's sources and include
# folders come from its target).
set_property(GLOBAL PROPERTY VEL_SVG_FUZZ_FAMILY ${vel_svg_record_sources} ${vel_svg_xml_record_sources})
set_property(GLOBAL PROPERTY VEL_SVG_FUZZ_FORM ${vel_svg_xml_form_sources})

function(vel_svg_fuzz_targets)
  if(NOT (VEL_FUZZ_CLANGXX AND VEL_FUZZ_WORKS))
    return()
  endif()
  set(src ${PROJECT_SOURCE_DIR}/types/fuzz)
  set(bin ${PROJECT_BINARY_DIR}/types)
  get_property(family GLOBAL PROPERTY VEL_SVG_FUZZ_FAMILY)
  get_property(form GLOBAL PROPERTY VEL_SVG_FUZZ_FORM)
  get_target_property(xml_sources vel_xml SOURCES)
  get_target_property(xml_dir vel_xml SOURCE_DIR)
  list(TRANSFORM xml_sources PREPEND ${xml_dir}/ REGEX "^[^/]")
  set(includes)
  foreach(t vel_types vel_json vel_xml vel_base)
    get_target_property(dirs ${t} INCLUDE_DIRECTORIES)
    list(APPEND includes ${dirs})
  endforeach()
  set(checked ${VEL_FUZZ_FLAGS})
  set(unchecked -O0 -fsanitize=fuzzer,address)
  set(base ${PROJECT_SOURCE_DIR}/base/src)
  set(json ${PROJECT_SOURCE_DIR}/json/src)
  set(core ${json}/text_source.cpp ${json}/texts.cpp ${json}/box_memory.cpp ${json}/print_text.cpp
           ${json}/write_text.cpp ${base}/utf8.cpp ${base}/decimal.cpp ${base}/debug_quote.cpp ${base}/case.cpp)

  # One object per source, shared by the targets.
  set(objects_dir ${bin}/svg_fuzz_objects)
  set(for "the SVG fuzz targets")
  set(units)
  list(LENGTH family count)
  math(EXPR last "${count} - 1")
  foreach(first RANGE 0 ${last} 8)
    list(SUBLIST family ${first} 8 group)
    list(TRANSFORM group REPLACE "^(.+)$" "#include \"\\1\"\n")
    list(JOIN group "" text)
    set(unit ${bin}/svg_fuzz_units/family_${first}.cpp)
    # Written only when its text changes, so that a new configure compiles nothing again.
    file(CONFIGURE OUTPUT ${unit} CONTENT "${text}" @ONLY)
    list(APPEND units ${unit})
  endforeach()
  vel_fuzz_objects(family_objects DIR ${objects_dir} FOR "${for}" FLAGS ${unchecked} INCLUDES ${includes}
                   SOURCES ${units})
  vel_fuzz_objects(core_objects DIR ${objects_dir} FOR "${for}" FLAGS ${checked} INCLUDES ${includes}
                   SOURCES ${core})
  vel_fuzz_objects(xml_objects DIR ${objects_dir} FOR "${for}" FLAGS ${checked} INCLUDES ${includes}
                   SOURCES ${form} ${xml_sources} ${base}/log.cpp ${base}/heap.cpp ${base}/system_error.cpp ${base}/platform.cpp)
  set(shared ${family_objects} ${core_objects} ${xml_objects})
  foreach(form record xml)
    vel_fuzz_objects(main DIR ${objects_dir} FOR "${for}" FLAGS ${checked} INCLUDES ${includes}
                     SOURCES ${src}/svg_${form}_fuzz.cpp)
    set(${form}_exe ${bin}/svg_${form}_fuzzer)
    add_custom_command(OUTPUT ${${form}_exe}
      COMMAND ${VEL_FUZZ_CLANGXX} ${checked} ${main} ${shared} -lexpat ${ICU_LDFLAGS} -lfmt -lboost_context -o ${${form}_exe}
      DEPENDS ${main} ${shared}
      COMMENT "Linking the SVG fuzz target svg_${form}_fuzzer"
      VERBATIM)
  endforeach()
  add_custom_target(svg_fuzz ALL DEPENDS ${record_exe} ${xml_exe})

  # Bounded runs: a fixed number of inputs, capped in time as well for slow machines.
  file(GLOB json_seeds ${src}/seeds/json/*.json)
  vel_fuzz_test(SvgRecordFuzz.ShortRun ${record_exe} SEEDS ${json_seeds}
    RUN_ARGS -runs=20000 -max_total_time=30 -max_len=4096 -rss_limit_mb=1024 -seed=1)
  # The XML seeds: hand-made drawings and elements, the XML framework's, and a few real icons of
  # Debian's tango-icon-theme (a drawing with a filter, one with text, gradients) when installed.
  file(GLOB xml_seeds ${src}/seeds/xml/*.svg ${xml_dir}/fuzz/seeds/*.xml)
  foreach(icon status/software-update-urgent status/mail-attachment apps/internet-news-reader
               actions/edit-undo emblems/emblem-important)
    if(EXISTS /usr/share/icons/Tango/scalable/${icon}.svg)
      list(APPEND xml_seeds /usr/share/icons/Tango/scalable/${icon}.svg)
    endif()
  endforeach()
  vel_fuzz_test(SvgXmlFuzz.ShortRun ${xml_exe} SEEDS ${xml_seeds}
    RUN_ARGS -runs=6000 -max_total_time=30 -max_len=20480 -rss_limit_mb=1024 -seed=1 -dict=${src}/svg.dict)
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL vel_svg_fuzz_targets)
