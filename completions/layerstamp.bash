# bash completion for layerstamp: its options, and a file after --list.
_layerstamp() {
    local current=${COMP_WORDS[COMP_CWORD]}
    local previous=${COMP_WORDS[COMP_CWORD - 1]}
    # Where '=' breaks words, as bash's default COMP_WORDBREAKS has it,
    # --list=FILE comes as "--list" "=" "FILE".
    if [[ $previous == = && $COMP_CWORD -ge 2 ]]; then
        previous=${COMP_WORDS[COMP_CWORD - 2]}
    elif [[ $current == = ]]; then
        current=
    fi
    case $previous in
    -l | --list)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$current")
        return
        ;;
    esac
    case $current in
    --list=*)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "${current#--list=}")
        ;;
    -*)
        mapfile -t COMPREPLY < <(compgen -W '-n --dry-run -v --verbose -u --unpaired
            -l --list= -h --help -V --version --' -- "$current")
        [[ ${COMPREPLY[0]-} == --list= ]] && compopt -o nospace 2>/dev/null
        ;;
    esac
}
complete -F _layerstamp layerstamp
