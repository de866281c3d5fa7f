lines typed
in another editor
	Tab and bellCR alone
after the end