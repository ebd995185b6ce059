# Read by CTest after the discovered tests: the tests that look at the X clipboard run alone.
# On the one X display of a parallel run another program may take the clipboard at any moment.
foreach(test IN ITEMS
        AutorunReportPicturesTest.DetailedFiveSummaryTwoAndTheClipboardKept
        ReportPicturesTest.SummaryTwoPicturesDetailedFiveMmdsAndPcaAThirdAsWide
        AutoDisplayReportGlTest.TheReportDrawsItsPicturesAndLeavesNoViewNorTheClipboardChanged)
  set_tests_properties(${test} PROPERTIES RUN_SERIAL TRUE)
endforeach()
