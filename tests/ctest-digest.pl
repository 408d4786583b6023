#!/usr/bin/env perl
# Passes ctest's console output through, but a failed test's own output is cut to its first
# and last lines (each cut to a readable length), so a failure cannot flood a CI log. ctest
# keeps all of it in Testing/Temporary/LastTest.log of the build folder.
use strict;
use warnings;

my ($head, $tail, $chars) = (150, 150, 400);
my ($in_failure, $seen, @last) = (0, 0);
$| = 1;

sub cut {
    my ($line) = @_;
    return length($line) > $chars + 1 ? substr($line, 0, $chars) . " [cut]\n" : $line;
}

sub end_failure {
    return unless $in_failure;
    my $hidden = $seen - $head - @last;
    print "[... $hidden lines of this test's output cut; all of it: Testing/Temporary/LastTest.log]\n"
        if $hidden > 0;
    print cut($_) for @last;
    ($in_failure, $seen, @last) = (0, 0);
}

while (my $line = <STDIN>) {
    # A status line or the next start ends the output ctest prints for a failed test.
    if ($line =~ /^\s*(\d+\/\d+ )?Test +#\d+: / || $line =~ /^\s+Start +\d+: / || $line =~ /^\d+% tests passed/) {
        end_failure();
        print $line;
        $in_failure = 1 if $line =~ /\*\*\*(Failed|Exception|Timeout)|\bFailed\b.*sec$|Not Run/;
        next;
    }
    unless ($in_failure) {
        print $line;
        next;
    }
    $seen++;
    if ($seen <= $head) {
        print cut($line);
        next;
    }
    push @last, $line;
    shift @last if @last > $tail;
}
end_failure();
