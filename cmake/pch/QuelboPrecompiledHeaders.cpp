// The one source of the targets that build the shared precompiled headers;
// the headers themselves are listed in cmake/Quelbo.cmake.
