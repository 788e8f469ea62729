// Import file reading.
