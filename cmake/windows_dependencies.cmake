# The libraries of the Windows build. Qt is the qtbase that scripts/build-windows.sh builds for
# mingw-w64 (no Qt SVG, Qt PDF, Qt D-Bus or qtkeychain for Windows here); the rest comes from
# Debian's packages: QCoro and Boost.JSON as headers, pugixml and GoogleTest from their sources,
# zlib from libz-mingw-w64-dev. Secure storage and cryptography are the system's own.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network PrintSupport Concurrent Test)
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)

# QCoro: the headers of qcoro-qt6-dev, with its export macros declaring nothing to import. The
# few non-inline pieces in use (`co_await timer`, `co_await reply`) are written for this build.
set(qcoro_include /usr/include/qcoro6 /usr/include/qcoro6/qcoro /usr/include/qcoro6/QCoro)
add_library(tessaly_qcoro_core STATIC ${CMAKE_CURRENT_LIST_DIR}/windows/qcoro_timer.cpp)
add_library(tessaly_qcoro_network STATIC ${CMAKE_CURRENT_LIST_DIR}/windows/qcoro_network_reply.cpp)
foreach(part core network)
  target_include_directories(tessaly_qcoro_${part} PUBLIC ${qcoro_include})
  target_compile_definitions(tessaly_qcoro_${part} PUBLIC QCOROCORE_STATIC_DEFINE QCORONETWORK_STATIC_DEFINE)
endforeach()
target_link_libraries(tessaly_qcoro_core PUBLIC Qt6::Core)
target_link_libraries(tessaly_qcoro_network PUBLIC tessaly_qcoro_core Qt6::Network)
add_library(QCoro6::Core ALIAS tessaly_qcoro_core)
add_library(QCoro6::Network ALIAS tessaly_qcoro_network)
function(qcoro_enable_coroutines)
  # g++ 12 turns coroutines on with C++20.
endfunction()

# Boost.JSON header-only: its implementation compiled once into a library of its own.
set(boost_include ${CMAKE_BINARY_DIR}/windows-include/boost-json)
file(MAKE_DIRECTORY ${boost_include})
file(CREATE_LINK /usr/include/boost ${boost_include}/boost SYMBOLIC)
file(WRITE ${CMAKE_BINARY_DIR}/windows-include/boost_json_src.cpp "#include <boost/json/src.hpp>\n")
add_library(tessaly_boost_json STATIC ${CMAKE_BINARY_DIR}/windows-include/boost_json_src.cpp)
target_include_directories(tessaly_boost_json SYSTEM PUBLIC ${boost_include})
target_compile_options(tessaly_boost_json PRIVATE -w)
add_library(Boost::json ALIAS tessaly_boost_json)
add_library(Boost::headers INTERFACE IMPORTED)
target_include_directories(Boost::headers SYSTEM INTERFACE ${boost_include})

# pugixml from its Debian source package.
set(TESSALY_PUGIXML_SOURCE "" CACHE PATH "The unpacked source of pugixml")
if(NOT EXISTS ${TESSALY_PUGIXML_SOURCE}/src/pugixml.cpp)
  message(FATAL_ERROR "TESSALY_PUGIXML_SOURCE must name pugixml's source (scripts/build-windows.sh fetches it)")
endif()
add_library(tessaly_pugixml STATIC ${TESSALY_PUGIXML_SOURCE}/src/pugixml.cpp)
target_include_directories(tessaly_pugixml SYSTEM PUBLIC ${TESSALY_PUGIXML_SOURCE}/src)
add_library(pugixml::pugixml ALIAS tessaly_pugixml)

# GoogleTest and GoogleMock from /usr/src/googletest.
if(TESSALY_BUILD_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  # Its own CMake names the targets GTest::gtest and GTest::gmock.
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()

# The mingw runtime and Qt are linked as DLLs; the program folder gets copies (host/CMakeLists.txt).
add_link_options(-static-libgcc)
