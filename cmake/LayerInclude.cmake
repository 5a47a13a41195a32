# Each layer of platform/ is seen from an include root of its own in the build tree, holding
# only a link named after the layer ("core/...", "db/...", "ui/..."). A library therefore
# finds the headers of the layers it links and no others: a "ui/..." include in j4_db does not
# compile. The links are made when CMake runs.
function(j4_layer_include target scope layer)
  set(root ${CMAKE_BINARY_DIR}/include/${layer})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${layer} SYMBOLIC)
  target_include_directories(${target} ${scope} ${root})
endfunction()
