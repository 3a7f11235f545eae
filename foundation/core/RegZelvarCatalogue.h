// Every setting of TRegZelvar, once. Expanded by RegZelvar.h/.cpp into the getters and
// setters and by the tests into calls of every getter.
//
//   RW  (type, Property, subkey, value name, default)            getter and setter
//   RO  (type, Property, subkey, value name, default)            getter only
//   RWN (type, Property, subkey, value name, default, set name)  the setter writes another spelling
//   SRW (type, Property, subkey, value name, default)            hand-written getter, generated setter
//   SRO (type, Property, subkey, value name, default)            hand-written getter (and setter
//                                                                 where RegZelvar.h declares one)
//
// Types: Bool, Int, Byte, Color, Text, Char. Value names and their spellings are data
// shared with stored files: keep them as they are. Defaults naming folders are
// functions of RegZelvar.cpp because the folders depend on the user's environment.

// clang-format off
#define ZV_REGZELVAR_CATALOGUE(RW, RO, RWN, SRW, SRO) \
    /* MP3E */ \
    RW (Bool, RecurseSubDirs, "MP3E", "Recurse SubDirs", false) \
    RW (Bool, MP3EMiniplayerCollapsed, "MP3E", "Miniplayer Collapsed", false) \
    SRW(Text, MP3EColumnFile, "MP3E", "Column File", QString()) \
    RW (Text, MP3ELastPath, "MP3E", "LastPath", QString()) \
    RW (Bool, MP3EGrid, "MP3E", "Grid", false) \
    RW (Bool, HiddenFolders, "MP3E", "Hidden Folders", false) \
    RW (Byte, MP3EAction, "MP3E", "Action", 0) \
    RW (Int, MP3ERemoveTagsAction, "MP3E", "Remove Tags Action", 0) \
    RW (Int, MP3ETagEditorsAction, "MP3E", "Tag Editors Action", 0) \
    RW (Int, MP3EToolsEditorsAction, "MP3E", "Tools Editors Action", 0) \
    RW (Int, MP3EBrowseDBAction, "MP3E", "Browse DB Action", 0) \
    RW (Text, LastMovePath, "MP3E", "LastMovePath", defaultRootFolder()) \
    /* DBE */ \
    SRW(Text, DBEColumnFile, "DBE", "Column File", QString()) \
    RW (Bool, CompressDatabase, "DBE", "Compress Database", false) \
    RWN(Byte, AlbumSplitMode, "DBE", "Album Split Mode", 0, "Album SPlit Mode") \
    RW (Bool, AVFilter, "DBE", "AVFilter", false) \
    RW (Bool, CVFilter, "DBE", "CVFilter", false) \
    RW (Bool, DetectTags, "DBE", "Detect Tags", false) \
    RW (Int, LastIcon, "DBE", "Last Icon", 0) \
    RW (Bool, DBEGrid, "DBE", "Grid", false) \
    RW (Byte, DBEAction, "DBE", "Action", 0) \
    SRW(Text, LastAddPicPath, "DBE", "Last Add Pic Path", QString()) \
    SRW(Text, LastImportPath, "DBE", "Last Import Path", QString()) \
    RW (Int, LastPage, "DBE", "Last Page", 0) \
    RW (Bool, DBEDeleteOnSync, "DBE", "DBE Delete On Sync", false) \
    RW (Bool, AlbumSummary, "DBE", "Album Summary", true) \
    RW (Text, DBECustomViewSettings, "DBE", "DBE Custom View Settings", QStringLiteral("Artist;Album")) \
    RW (Text, ALWLastPath, "DBE", "ALW Last Path", QString()) \
    RW (Text, ADBWLastLibrary, "DBE", "ADBW Last Library", QString()) \
    RW (Text, ADBWLastVolume, "DBE", "ADBW Last Volume", QString()) \
    RW (Bool, ALWAddDuplicates, "DBE", "ALW Add Duplicates", false) \
    RW (Int, DBEBrowseDBAction, "DBE", "Browse DB Action", 0) \
    RW (Int, DBEDatabaseAction, "DBE", "Database Action", 0) \
    RW (Int, DBERemoveTagsAction, "DBE", "Remove Tags Action", 0) \
    RW (Int, DBETagEditorsAction, "DBE", "Tag Editors Action", 0) \
    RW (Int, DBEToolsAction, "DBE", "Tools Editors Action", 0) \
    RW (Bool, AdvancedSearch, "DBE", "Advanced Search", true) \
    RW (Bool, AdvancedSearchExactMatch, "DBE", "Advanced Search Exact Match", false) \
    RW (Bool, AdvancedSearchSubtracks, "DBE", "Advanced Search Subtracks", true) \
    RW (Bool, DBEMiniplayerCollapsed, "DBE", "Miniplayer Collapsed", false) \
    RW (Bool, ArtistMode, "DBE", "Artist Mode", false) \
    RW (Bool, AscendingSort, "DBE", "Ascending Sort", false) \
    RW (Byte, ThumbnailQuality, "DBE", "Thumbnail Quality", 40) \
    RW (Byte, MatchThreshold, "DBE", "Match Threshold", 55) \
    RW (Bool, ExactPictureMatching, "DBE", "Exact Picture Matching", true) \
    RW (Bool, ADBWLookForAPIC, "DBE", "ADBW Look For APIC", true) \
    RW (Bool, ADBWLookupPictures, "DBE", "ADBW Lookup Pictures", true) \
    RW (Bool, ViewSyncReport, "DBE", "View Sync Report", true) \
    RW (Bool, DBECopyRecToRel, "DBE", "DBE Copy Rec To Rel", true) \
    RW (Bool, FilterView, "DBE", "Filter View", true) \
    RW (Text, CVOrderList, "DBE", "CV Order List", defaultCVOrderList()) \
    RW (Text, CVVisibleList, "DBE", "CV Visible List", QStringLiteral("1;").repeated(17)) \
    RW (Bool, UseFilterOnFilelists, "DBE", "Use filter on filelists", false) \
    /* Preferences */ \
    SRW(Text, LanguageFile, "Preferences", "Language File", defaultLanguageFile()) \
    RW (Byte, PLTransferMode, "Preferences", "PLTransferMode", 0) \
    RW (Bool, ShowFolders, "Preferences", "Show Folders", false) \
    RW (Bool, ShowSummary, "Preferences", "Show Summary", false) \
    RW (Byte, PicType1, "Preferences", "Pic Type 1", 3) \
    RW (Byte, PicType2, "Preferences", "Pic Type 2", 4) \
    RW (Bool, ScaleBilinear, "Preferences", "Scale Bilinear", false) \
    SRO(Text, ProxyPassword, "Preferences", "Proxy PWD", QString()) \
    RW (Text, ProxyUser, "Preferences", "Proxy USR", QString()) \
    RW (Bool, UseProxy, "Preferences", "Use Proxy", false) \
    RW (Text, ProxyAddress, "Preferences", "Proxy Adress", QString()) \
    RW (Int, ProxyPort, "Preferences", "Proxy Port", 8080) \
    RW (Text, WindowOptions, "Preferences", "Window Options", QStringLiteral("0|0|0|790|590")) \
    RW (Bool, CompatibleMode, "Preferences", "Compatible Mode", true) \
    RW (Bool, TrueID3v23, "Preferences", "True ID3v23", false) \
    RW (Int, LastView, "Preferences", "Last View", 0) \
    RW (Bool, AutoSelectItems, "Preferences", "Auto Select Items", true) \
    SRW(Text, FilenameChangerLastPath, "Preferences", "Filename Changer Last Path", QString()) \
    RW (Int, MP3EW, "Preferences", "MP3EW", 280) \
    RW (Int, DBEW, "Preferences", "DBEW", 280) \
    RW (Bool, ShowTreeLines, "Preferences", "Show Tree Lines", true) \
    RW (Byte, SystrayMode, "Preferences", "Systray Mode", 0) \
    RW (Byte, SystrayModeMinimized, "Preferences", "Systray Mode Minimized", 0) \
    RW (Bool, SmallIcons, "Preferences", "Small Icons", false) \
    RW (Bool, Italicize, "Preferences", "Italicize", true) \
    RW (Text, RecentBackupPath, "Preferences", "Recent Backup Path", defaultRootFolder()) \
    RW (Bool, SaveTDTG, "Preferences", "Save TDTG", true) \
    RW (Int, MinBPM, "Preferences", "Min BPM", 120) \
    RW (Byte, MiniplayerTimeMode, "Preferences", "Miniplayer Time Mode", 0) \
    RW (Bool, ShowStartPage, "Preferences", "Show Start Page", true) \
    RW (Bool, UseCapitalizer, "Preferences", "Use Capitalizer", true) \
    RW (Bool, UseFN2T, "Preferences", "Use FN2T", false) \
    RW (Byte, UseXPSorting, "Preferences", "Use XP Sorting", 1) \
    /* Preferences\Cache */ \
    RW (Int, CachePadSize, "Preferences\\Cache", "PadSize", 2048) \
    SRO(Text, CachePath, "Preferences\\Cache", "Path", defaultTagCachePath()) \
    RW (Bool, CacheOverrideReadonly, "Preferences\\Cache", "Override Readonly", false) \
    /* Preferences\Paths */ \
    SRW(Text, PLSPicsPath, "Preferences\\Paths", "PLSPicsPath", defaultPLSPicsPath()) \
    SRW(Text, TemporaryPath, "Preferences\\Paths", "Temporary", defaultTemporaryPath()) \
    SRW(Text, DTEPath, "Preferences\\Paths", "DTE", AddTrailingBackslash(defaultDataSubfolder(QStringLiteral("DTE")))) \
    RW (Text, RecentDatabase, "Preferences\\Paths", "Recent Database", QString()) \
    SRW(Text, DBQPath, "Preferences\\Paths", "DBQ", defaultDataSubfolder(QStringLiteral("DBQ"))) \
    SRW(Text, RENWPath, "Preferences\\Paths", "RENW", defaultDataSubfolder(QStringLiteral("RENW"))) \
    RW (Text, ColumnPaths, "Preferences\\Paths", "Column Paths", AddTrailingBackslash(defaultDataSubfolder(QStringLiteral("columns")))) \
    SRW(Text, RTWPath, "Preferences\\Paths", "RTW", defaultDataSubfolder(QStringLiteral("RTW"))) \
    SRW(Text, DownloadedPicturesPaths, "Preferences\\Paths", "Downloaded Pictures Paths", defaultPicturesFolder()) \
    /* Preferences\Capitalizer */ \
    RW (Byte, CapitalizerMode, "Preferences\\Capitalizer", "Mode", 2) \
    RO (Text, CapitalizerAction, "Preferences\\Capitalizer", "Action", QStringLiteral("20")) \
    RW (Text, CapitalizerCharList, "Preferences\\Capitalizer", "Char List", QStringLiteral(" -):/.")) \
    RW (Bool, CapitalizerInsensitive, "Preferences\\Capitalizer", "Insensitive", false) \
    /* Wizards\Dynamic */ \
    RW (Bool, DynamicAutoTotalTrack, "Wizards\\Dynamic", "Auto Total Track", false) \
    RW (Text, DynamicLastTemplate, "Wizards\\Dynamic", "Last Template", QString()) \
    RW (Int, DynamicPic1Type, "Wizards\\Dynamic", "Pic 1 type", 0) \
    RW (Int, DynamicPic2Type, "Wizards\\Dynamic", "Pic 2 type", 0) \
    RW (Int, DynamicPic3Type, "Wizards\\Dynamic", "Pic 3 type", 0) \
    RW (Bool, DynamicAutoSetSortOrder, "Wizards\\Dynamic", "Auto Set Sort Order", true) \
    RW (Bool, DynamicSaveID31, "Wizards\\Dynamic", "SaveID31", true) \
    RW (Bool, DynamicAutoIncTrack, "Wizards\\Dynamic", "Auto Inc Track", true) \
    RW (Bool, DynamicGetOrgFilename, "Wizards\\Dynamic", "GetOrgFilename", true) \
    RW (Bool, DynamicSkipFirstStep, "Wizards\\Dynamic", "SkipFirstStep", false) \
    RWN(Bool, DynamicSkipSecondStep, "Wizards\\Dynamic", "SkipSecondStep", false, "SkipsecondStep") \
    RW (Bool, DynamicAutoPlay, "Wizards\\Dynamic", "Auto Play", false) \
    RW (Int, DynamicHeight, "Wizards\\Dynamic", "Height", 557) \
    RW (Int, DynamicWidth, "Wizards\\Dynamic", "Width", 656) \
    SRW(Int, DynamicLeft, "Wizards\\Dynamic", "Left", -1) \
    SRW(Int, DynamicTop, "Wizards\\Dynamic", "Top", -1) \
    RW (Bool, DynamicAutoBPMActive, "Wizards\\Dynamic", "Auto BPM Active", false) \
    RW (Bool, DynamicSaveL32, "Wizards\\Dynamic", "SaveL32", false) \
    RW (Bool, DynamicSimpleGenre, "Wizards\\Dynamic", "Simple Genre", false) \
    /* Wizards\Rename */ \
    RW (Bool, RenameSkipFirstStep, "Wizards\\Rename", "Skip First Step", false) \
    RW (Byte, RenameLastMode, "Wizards\\Rename", "Last Mode", 0) \
    RW (Text, RenameLastTemplate, "Wizards\\Rename", "Last Template", QString()) \
    RW (Int, RenameLastVolume, "Wizards\\Rename", "Last Volume", -1) \
    RW (Bool, RenameMoveToVolume, "Wizards\\Rename", "Move To Volume", false) \
    /* Wizards\CDDB */ \
    RW (Bool, CDDBAutoSetSortOrder, "Wizards\\CDDB", "Auto Set Sort Order", true) \
    RW (Bool, CDDBUsePadding, "Wizards\\CDDB", "Use Padding", true) \
    RW (Byte, CDDBTOCMode, "Wizards\\CDDB", "TOC Mode", 0) \
    RW (Bool, CDDBSkipFirstStep, "Wizards\\CDDB", "Skip First Step", false) \
    RW (Text, CDDBClientTag, "Wizards\\CDDB", "CDDBClientTag", QString()) \
    RW (Text, CDDBClientID, "Wizards\\CDDB", "CDDBClientID", QString()) \
    /* Wizards\FN2T */ \
    RW (Text, FN2TTemplatePath, "Wizards\\FN2T", "Template Path", AddTrailingBackslash(defaultDataSubfolder(QStringLiteral("fn2t")))) \
    RW (Bool, FN2TAutomaticFilenameReading, "Wizards\\FN2T", "Automatic Filename Reading", true) \
    RW (Bool, FN2TAutomaticTemplateSaving, "Wizards\\FN2T", "Automatic Template Saving", false) \
    RW (Bool, FN2TOverwriteExistingTagData, "Wizards\\FN2T", "Overwrite Existing Tag Data", false) \
    RW (Bool, FN2TUseFullPath, "Wizards\\FN2T", "Use Full Path", false) \
    RW (Bool, FN2TVerboseMode, "Wizards\\FN2T", "Verbose Mode", false) \
    RW (Bool, FN2TVisible, "Wizards\\FN2T", "Visible", false) \
    /* Wizards\Tag Remove Wizard */ \
    SRW(Byte, TagRemoveLastMode, "Wizards\\Tag Remove Wizard", "Last Mode", 0) \
    /* Tools\Playlist Export */ \
    RW (Bool, PlaylistExportExtended, "Tools\\Playlist Export", "Extended", false) \
    RW (Bool, PlaylistExportRelative, "Tools\\Playlist Export", "Relative", false) \
    RW (Text, PlaylistExportLastPath, "Tools\\Playlist Export", "Last Path", defaultRootFolder()) \
    SRW(Int, PlaylistExportFormat, "Tools\\Playlist Export", "Format", 0) \
    RW (Text, PlaylistExportInfoFormat, "Tools\\Playlist Export", "Info Format", QStringLiteral("Artist - ;Album - ;Track - Title")) \
    /* Tools\Basic Report */ \
    RW (Text, BasicReportFieldOrder, "Tools\\Basic Report", "Field Order", defaultBasicReportFieldOrder()) \
    RW (Text, BasicReportFieldVisibility, "Tools\\Basic Report", "Field Visibility", defaultBasicReportFieldVisibility()) \
    RW (Byte, BasicReportMode, "Tools\\Basic Report", "Report Mode", 0) \
    RW (Bool, BasicReportUseFilenames, "Tools\\Basic Report", "Use Filenames", true) \
    RW (Bool, BasicReportUseFolders, "Tools\\Basic Report", "Use Folders", true) \
    RW (Bool, BasicReportUseLibraries, "Tools\\Basic Report", "Use Libraries", true) \
    RW (Bool, BasicReportUseVolume, "Tools\\Basic Report", "Use Volume", true) \
    RW (Bool, BasicReportExcludeElement, "Tools\\Basic Report", "Exclude Element", true) \
    SRW(Char, BasicReportColumnSeparator, "Tools\\Basic Report", "Column Separator", QChar(u' ')) \
    RW (Color, BasicReportColor1, "Tools\\Basic Report", "Color 1", 11184810) \
    RW (Color, BasicReportColor2, "Tools\\Basic Report", "Color 2", 13421772) \
    RW (Color, BasicReportColor3, "Tools\\Basic Report", "Color 3", 15592941) \
    RW (Color, BasicReportColor4, "Tools\\Basic Report", "Color 4", 16711422) \
    RW (Bool, BasicReportUseBorder, "Tools\\Basic Report", "Use Border", false) \
    RW (Bool, BasicReportHeaders, "Tools\\Basic Report", "Headers", true) \
    /* Tools\Add DB Pics */ \
    RW (Text, AddDBPicsCopyCoversToFolder, "Tools\\Add DB Pics", "Copy Covers To Folder", defaultRootFolder()) \
    RW (Bool, AddDBPicsCopyCovers, "Tools\\Add DB Pics", "Copy Covers", false) \
    RW (Int, AddDBPicsAPICType, "Tools\\Add DB Pics", "APICType", 3) \
    /* Tools\MPEGA */ \
    RW (Color, MPEGABadColor, "Tools\\MPEGA", "Bad", 13408767) \
    RW (Color, MPEGAGoodColor, "Tools\\MPEGA", "Good", 13434828) \
    RW (Color, MPEGAMediumColor, "Tools\\MPEGA", "Medium", 10092543) \
    RW (Color, MPEGAPoorColor, "Tools\\MPEGA", "Poor", 10079487) \
    RW (Bool, MPEGACreateBackupFiles, "Tools\\MPEGA", "Create Backup Files", true) \
    /* Tools\DBEAR */ \
    RW (Text, DBEARDetailFormat, "Tools\\DBEAR", "Detail Format", QStringLiteral("%art% %far% - %tit% %rmx% %sti% - %len%")) \
    RW (Bool, DBEARIncludeDetails, "Tools\\DBEAR", "Include Details", true) \
    RW (Bool, DBEARUseSymbols, "Tools\\DBEAR", "Use Symbols", true) \
    RW (Byte, DBEARTitleItem, "Tools\\DBEAR", "Title Item", 0) \
    RW (Bool, DBEARRowColoring, "Tools\\DBEAR", "Row Coloring", true) \
    RW (Color, DBEAREvenColor, "Tools\\DBEAR", "Even Color", 16777215) \
    RW (Color, DBEAROddColor, "Tools\\DBEAR", "Odd Color", 16711422) \
    /* Tag Editors\Lyrics 3 */ \
    RW (Bool, Lyrics3AutoPlay, "Tag Editors\\Lyrics 3", "Auto Play", false) \
    RW (Bool, Lyrics3UseCapitalizer, "Tag Editors\\Lyrics 3", "Use Capitalizer", false) \
    RW (Bool, Lyrics3AutoCopyID3, "Tag Editors\\Lyrics 3", "Auto Copy ID3", true) \
    RW (Bool, Lyrics3UseRelativePaths, "Tag Editors\\Lyrics 3", "Use Relative Paths", true) \
    /* Tag Editors\Quick Tag Editor */ \
    RO (Bool, QuickTagEditorMergeWithExisting, "Tag Editors\\Quick Tag Editor", "Merge With Existing", true) \
    RO (Bool, QuickTagEditorSaveID3v1, "Tag Editors\\Quick Tag Editor", "Save ID3v1", true) \
    RO (Bool, QuickTagEditorAutoSetSortOrder, "Tag Editors\\Quick Tag Editor", "Auto Set Sort Order", true)
// clang-format on
