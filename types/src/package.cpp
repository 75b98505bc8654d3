// Package anchor: the library's sources come from the module.cmake files beside it.
