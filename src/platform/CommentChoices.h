#pragma once
// The comment display choices the settings file keeps (group "Comments"): plain values, any
// thread. The player hands them to the comment engine and its menu.

// How comments are shown beyond the original player, each default keeping its behaviour. Kept in
// group "Comments", which readers knowing only "Player" pass over; a key is written when its
// value differs from the default or the file had it, so a file never changed here stays as it
// was. Values out of range are clamped when read.
struct CommentChoices {
    int maxScrollPerSecond = 0;       // scrolling comments starting in one second; 0: all
    bool dropAtRandom = false;        // the excess dropped at random (fixed seed), else oldest
    bool mergeRepeats = false;        // identical texts within a second shown once, marked ×N
    int durationMs = 3000;            // how long every comment shows, 1000..10000
    int opacityPercent = 100;         // of the comments' text, 0..100
    int shadowOpacityPercent = 100;   // of their shadow, 0..100
    bool sizeFollowsPicture = false;  // sized as if the picture were 384 lines high
    int sizePercent = 100;            // comment size factor, 50..200
    // NG words compared ignoring case and full/half width (ｗｗｗ = www); off matches exactly.
    bool ngIgnoreCaseAndWidth = false;
};
