// The source of the targets that only make the test suites' precompiled headers.
