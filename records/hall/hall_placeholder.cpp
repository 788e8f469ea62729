// The hall business definition.
