# Build speed: a faster linker, and precompiled headers shared by the targets of a kind.
#
# Test programs compile GoogleTest's and GoogleMock's headers in every source, and windows Qt's.
# Each kind of such target (library or program, with Qt, test or not) takes one precompiled
# header of them, made once by a small holder target (PRECOMPILE_HEADERS_REUSE_FROM). Targets are
# sorted into kinds at the end of the configure step, from what they link, so new folders and
# tests need nothing of their own. Sources without Qt or GoogleTest get none: with GCC, loading a
# header of the standard library and Eigen cost them more than it saved in our measurements: most of
# their time goes into optimising and debug information, not into reading headers.
#
#   TROV_PCH=ON        compile with these shared precompiled headers (off by default: they saved
#                      5-20 % on Qt and test sources, and turning them on makes every cached
#                      object new)
#   TROV_FAST_LINK=OFF link with the compiler's default linker instead of lld

option(TROV_PCH "Precompiled headers of Qt and GoogleTest for the targets that use them" OFF)
option(TROV_FAST_LINK "Link with lld where the compiler can use it" ON)

# lld links the large test programs in a fraction of the time of the default linker. Only where
# the compiler accepts -fuse-ld=lld and lld is installed; otherwise the default linker, silently.
if(TROV_FAST_LINK AND CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld TROV_HAVE_LLD)
  if(TROV_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

set(TROV_PCH_STD <algorithm> <functional> <map> <memory> <optional> <string> <vector>)
set(TROV_PCH_GTEST <gtest/gtest.h> <gmock/gmock.h>)
# The Qt headers most sources include; a whole module header would cost every source more to load.
set(TROV_PCH_QT
  <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QList> <QtCore/QPointer>
  <QtCore/QTimer> <QtCore/QVariant> <QtGui/QImage> <QtGui/QAction> <QtGui/QKeyEvent>
  <QtGui/QMouseEvent> <QtGui/QClipboard> <QtGui/QTextCursor> <QtGui/QTextDocument>
  <QtWidgets/QApplication> <QtWidgets/QWidget> <QtWidgets/QDialog> <QtWidgets/QLabel>
  <QtWidgets/QPushButton> <QtWidgets/QGroupBox> <QtWidgets/QCheckBox> <QtWidgets/QRadioButton>
  <QtWidgets/QMenu> <QtWidgets/QMenuBar> <QtWidgets/QTextEdit> <QtWidgets/QComboBox>
  <QtWidgets/QLineEdit> <QtWidgets/QTableView> <QtWidgets/QHeaderView> <QtWidgets/QBoxLayout>
  <QtWidgets/QGridLayout> <QtWidgets/QFrame> <QtWidgets/QMdiArea> <QtWidgets/QMdiSubWindow>
  <QtWidgets/QTabBar>)
# QtTest is left out: its headers read QT_TESTCASE_BUILDDIR, which differs from test to test.

# Whether a target links another, directly or through what it links.
function(_trov_links_closure target out)
  set(seen "")
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue t)
    if(t IN_LIST seen OR NOT TARGET ${t})
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(aliased ${t} ALIASED_TARGET)
    if(aliased)
      list(APPEND queue ${aliased})
    endif()
    set(deps "")
    get_target_property(type ${t} TYPE)
    get_target_property(imported ${t} IMPORTED)
    if(NOT type STREQUAL "INTERFACE_LIBRARY" AND NOT imported)
      get_target_property(direct ${t} LINK_LIBRARIES)
      if(direct)
        list(APPEND deps ${direct})
      endif()
    endif()
    get_target_property(iface ${t} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND deps ${iface})
    endif()
    foreach(d IN LISTS deps)
      # $<LINK_ONLY:x>, $<LINK_LIBRARY:FEATURE,x> and the like: the target named last.
      string(REGEX REPLACE "^\\$<[A-Z_]+:(.*,)?([^,>]+)>$" "\\2" d "${d}")
      string(REGEX REPLACE "^::@\\([^)]*\\)" "" d "${d}")
      if(TARGET ${d})
        list(APPEND queue ${d})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# The holder of one kind: a target whose only work is the precompiled header. Programs are
# compiled position-independent as executables (-fPIE) and libraries as shared code (-fPIC), so
# each has holders of its own; the holder links what the header needs and so do its users.
function(_trov_pch_holder kind out)
  set(holder trov_pch_${kind})
  set(${out} ${holder} PARENT_SCOPE)
  if(TARGET ${holder})
    return()
  endif()
  set(headers ${TROV_PCH_STD})
  set(libs "")
  if(kind MATCHES "qt")
    list(APPEND headers ${TROV_PCH_QT})
    list(APPEND libs Qt6::Widgets)
  endif()
  if(kind MATCHES "test")
    list(APPEND headers ${TROV_PCH_GTEST})
    list(APPEND libs GTest::gtest GTest::gmock)
  endif()
  set(source ${CMAKE_BINARY_DIR}/pch/${holder}.cpp)
  if(kind MATCHES "^program")
    file(CONFIGURE OUTPUT ${source} CONTENT "int main() { return 0; }\n")
    add_executable(${holder} EXCLUDE_FROM_ALL ${source})
  else()
    file(CONFIGURE OUTPUT ${source} CONTENT "// holds the precompiled header of its kind\n")
    add_library(${holder} STATIC EXCLUDE_FROM_ALL ${source})
  endif()
  target_link_libraries(${holder} PRIVATE ${libs})
  target_precompile_headers(${holder} PRIVATE ${headers})
  set_target_properties(${holder} PROPERTIES TROV_PCH_LIBS "${libs}")
endfunction()

function(_trov_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _trov_targets_below(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Gives every C++ target of the build the precompiled header of its kind.
function(trov_apply_precompiled_headers)
  _trov_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$"
       OR t MATCHES "^trov_pch_")
      continue()
    endif()
    get_target_property(skip ${t} TROV_NO_PCH)
    get_target_property(own ${t} PRECOMPILE_HEADERS)
    get_target_property(reuse ${t} PRECOMPILE_HEADERS_REUSE_FROM)
    get_target_property(sources ${t} SOURCES)
    if(skip OR own OR reuse OR NOT sources MATCHES "\\.(cpp|cc|cxx)(;|$)")
      continue()
    endif()
    # Targets with compile options of their own (sanitizer checks, other visibility) get the
    # header of their kind made with those options, not the shared one.
    get_target_property(options ${t} COMPILE_OPTIONS)
    get_target_property(visibility ${t} CXX_VISIBILITY_PRESET)
    _trov_links_closure(${t} closure)
    if(type STREQUAL "EXECUTABLE")
      set(kind program)
    else()
      set(kind library)
    endif()
    if("Qt6::Core" IN_LIST closure)
      string(APPEND kind _qt)
    endif()
    if("GTest::gtest" IN_LIST closure OR "GTest::GTest" IN_LIST closure)
      string(APPEND kind _test)
    endif()
    if(NOT kind MATCHES "_(qt|test)")
      continue()
    endif()
    _trov_pch_holder(${kind} holder)
    get_target_property(libs ${holder} TROV_PCH_LIBS)
    if(libs)
      target_link_libraries(${t} PRIVATE ${libs})
    endif()
    get_target_property(holder_options ${holder} COMPILE_OPTIONS)
    get_target_property(holder_visibility ${holder} CXX_VISIBILITY_PRESET)
    if(NOT "${options}" STREQUAL "${holder_options}" OR NOT "${visibility}" STREQUAL "${holder_visibility}")
      get_target_property(headers ${holder} PRECOMPILE_HEADERS)
      target_precompile_headers(${t} PRIVATE ${headers})
    else()
      set_target_properties(${t} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM ${holder})
    endif()
  endforeach()
endfunction()

if(TROV_PCH)
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL trov_apply_precompiled_headers)
endif()
