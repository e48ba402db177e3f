package android.content;

/** Desktop stand-in for the phone's Context: only its type matters to the game. */
public abstract class Context {}
