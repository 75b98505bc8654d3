// Package anchor.
