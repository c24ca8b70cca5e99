// Windows' headers name the ANSI and wide forms of their functions through macros
// (CreateDirectory stands for CreateDirectoryW). A function of this project with such a name
// would be renamed by the macro in a source that includes <windows.h> before our headers, and
// its callers there would not find it. The headers that declare such a function include this one,
// which takes the macros away; sources of the Win32 back ends call the system's functions by
// their full wide names (CreateDirectoryW), so they miss nothing. It is read again by every header
// that includes it, for a <windows.h> included between two of ours. Elsewhere it does nothing.
#undef CreateDirectory
#undef DeleteFile
#undef DrawText
#undef GetFileAttributes
#undef GetPrivateProfileString
#undef GetShortPathName
#undef GetTempPath
#undef HtmlHelp
#undef RemoveDirectory
#undef ReplaceText
#undef SetFileAttributes
#undef WinHelp
#undef WritePrivateProfileString
