// The exchange layer: documents and exports built from the records engine.
